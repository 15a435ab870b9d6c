// The message box: a small modal window with the message on a white area, a grey footer and an
// "OK" button, drawn by the layer in a plain, flat look. It runs a loop of its own until it is
// closed (OK clicked, Enter, Space, Escape, or the window manager's close); the other windows
// keep painting and their timers keep running meanwhile.
//
// Sections: layout - the text area - the button - the form - ShowMessageBox
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Utf8.h"
#include "platform/graphics/Resample.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"

namespace orbel {

using plat::WS;

namespace {

// ---- Layout -------------------------------------------------------------------------------------

constexpr int32_t kPadding = 16;        // around the text
constexpr int32_t kMaxTextWidth = 360;  // longer lines wrap
constexpr int32_t kMinClientWidth = 240;
constexpr int32_t kButtonWidth = 80;
constexpr int32_t kButtonHeight = 26;
constexpr int32_t kFooterPadding = 12;  // around the button
constexpr int32_t kFooterHeight = kButtonHeight + 2 * kFooterPadding;

const TColor kTextAreaColor = RGB(255, 255, 255);
const TColor kFooterColor = RGB(240, 240, 240);
const TColor kTextColor = RGB(30, 30, 30);

// The layout's sizes are 96-dpi units; the box is built at the program's scale.
int32_t Px(int32_t units) { return plat::ScaledSize(units, WS().Scale()); }

void SetDialogFont(TFont& font) {
    font.SetName("Segoe UI");
    font.SetHeight(-12);
    font.ChangeScale(WS().Scale());
    font.SetColor(kTextColor);
}

// The longest start of word, at least one code point, that fits maxWidth.
size_t FittingPrefix(const TFontSpec& font, std::string_view word, int32_t maxWidth) {
    const auto length = [&](size_t at) { return utf8::SequenceLength(static_cast<unsigned char>(word[at])); };
    size_t cut = std::min(length(0), word.size());
    for (size_t next = cut; next < word.size();) {
        next = std::min(next + length(next), word.size());
        if (plat::GetTextExtent(font, word.substr(0, next)).Width > maxWidth) break;
        cut = next;
    }
    return cut;
}

// Breaks one paragraph into lines no wider than maxWidth: at spaces where it can, inside a word
// (between code points) where a single word is wider than a line.
void WrapParagraph(const TFontSpec& font, std::string_view paragraph, int32_t maxWidth, std::vector<std::string>& lines) {
    const auto fits = [&](std::string_view s) { return plat::GetTextExtent(font, s).Width <= maxWidth; };
    std::string line;
    for (size_t at = 0; at <= paragraph.size();) {
        const size_t end = std::min(paragraph.find(' ', at), paragraph.size());
        std::string_view word = paragraph.substr(at, end - at);
        at = end + 1;
        std::string joined = line.empty() ? std::string(word) : line + ' ' + std::string(word);
        if (fits(joined)) {
            line = std::move(joined);
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        while (!fits(word)) {
            const size_t cut = FittingPrefix(font, word, maxWidth);
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        line = std::string(word);
    }
    lines.push_back(std::move(line));
}

// The text broken into lines: at its own line breaks, then to fit maxWidth.
std::vector<std::string> WrapText(const TFontSpec& font, std::string_view text, int32_t maxWidth) {
    std::vector<std::string> lines;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view paragraph = text.substr(at, end - at);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        WrapParagraph(font, paragraph, maxWidth, lines);
        at = end + 1;
    }
    return lines;
}

// ---- The text area ------------------------------------------------------------------------------

class TBoxText : public TCustomControl {
public:
    ORBEL_CLASS_NAME(TBoxText)
    using TCustomControl::TCustomControl;
    std::string Lines;  // already wrapped

protected:
    void Paint() override {
        TCanvas* canvas = Canvas();
        canvas->Brush->Color = kTextAreaColor;
        canvas->FillRect(ClientRect());
        canvas->Font->Assign(Font());
        const int32_t pad = plat::ScaledSize(kPadding, Scale());
        TRect text{pad, pad, Width() - pad, Height() - pad};
        HDC dc = canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, Lines.c_str(), -1, &text, DT_NOPREFIX);
    }
};

// ---- The button ---------------------------------------------------------------------------------

// A flat push button: a light face with a thin frame; the pointer over it or the keyboard focus
// turns the frame blue, a press darkens the face. It clicks when the left button is released over
// it after a press on it.
class TBoxButton : public TCustomControl {
public:
    ORBEL_CLASS_NAME(TBoxButton)
    explicit TBoxButton(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }

    void SetPressed(bool v) {
        FPressed = v;
        Invalidate();
    }
    bool Pressed() const { return FPressed; }

    void Dispatch(TMessage& Message) override {
        switch (Message.Msg) {
        case CM_MOUSEENTER: FHot = true; return Invalidate();
        case CM_MOUSELEAVE: FHot = false; return Invalidate();
        case WM_SETFOCUS:
        case WM_KILLFOCUS: return Invalidate();
        default: TCustomControl::Dispatch(Message);
        }
    }

protected:
    struct Look {
        TColor face, frame;
    };
    enum LookIndex { lkNormal, lkHot, lkPressed };
    static constexpr Look kLooks[] = {
        {RGB(253, 253, 253), RGB(190, 190, 190)},  // normal
        {RGB(229, 241, 251), RGB(0, 120, 215)},    // pointer over it or focused
        {RGB(204, 228, 247), RGB(0, 84, 153)},     // pressed
    };

    void Paint() override {
        const Look& look = kLooks[FPressed ? lkPressed : (FHot || Focused()) ? lkHot : lkNormal];
        TCanvas* canvas = Canvas();
        canvas->Brush->Color = look.face;
        canvas->FillRect(ClientRect());
        canvas->Brush->Color = look.frame;
        const int32_t frame = std::max(1, plat::ScaledSize(1, Scale()));
        for (int32_t ring = 0; ring < frame; ++ring)
            canvas->FrameRect({ring, ring, Width() - ring, Height() - ring});
        canvas->Font->Assign(Font());
        TRect text = ClientRect();
        HDC dc = canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, Caption().c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    void MouseDown(TMouseButton Button, TShiftState, int, int) override {
        if (Button == mbLeft) SetPressed(true);
    }
    void MouseUp(TMouseButton Button, TShiftState, int X, int Y) override {
        if (Button != mbLeft || !FPressed) return;
        SetPressed(false);
        if (ClientRect().Contains({X, Y})) Click();
    }

private:
    bool FPressed = false;
    bool FHot = false;
};

// ---- The form -----------------------------------------------------------------------------------

// The box's window: fixed size, centred on the desktop, only a close button. Its keys come to
// the form first: Enter and Escape close it when pressed, Space when released after its press.
class TMessageForm : public TForm {
public:
    ORBEL_CLASS_NAME(TMessageForm)

    TMessageForm(const std::string& title, const std::string& message) : TForm(nullptr) {
        BorderStyle = bsDialog;
        BorderIcons = 1 << biSystemMenu;
        Position = poDesktopCenter;
        KeyPreview = true;
        SetColor(kFooterColor);
        SetDialogFont(*FontForWriting());
        SetText(title);

        FText = new TBoxText(this);
        const std::vector<std::string> lines = WrapText(Font()->Attributes(), message, Px(kMaxTextWidth));
        int32_t textWidth = 0;
        for (const std::string& line : lines) {
            textWidth = std::max(textWidth, plat::GetTextExtent(Font()->Attributes(), line).Width);
            FText->Lines += (&line == &lines.front() ? "" : "\n") + line;
        }
        const int32_t width = std::max(textWidth + 2 * Px(kPadding), Px(kMinClientWidth));
        const auto lineCount = static_cast<int32_t>(lines.size());
        const int32_t textHeight = lineCount * plat::GetFontMetrics(Font()->Attributes()).Height + 2 * Px(kPadding);
        SetBounds(Left(), Top(), width, textHeight + Px(kFooterHeight));
        FText->SetBounds(0, 0, width, textHeight);
        FText->SetParent(this);

        FButton = new TBoxButton(this);
        FButton->SetText("OK");
        FButton->SetBounds(width - Px(kFooterPadding) - Px(kButtonWidth), textHeight + Px(kFooterPadding),
                           Px(kButtonWidth), Px(kButtonHeight));
        FButton->SetParent(this);
        FButton->OnClick = TNotifyEvent(this, &TMessageForm::ButtonClick);
    }

    // Shows the window with the focus on its button.
    void Open() {
        HandleNeeded();
        FText->HandleNeeded();
        FButton->HandleNeeded();
        Show();
        FocusControl(FButton);
    }

protected:
    void KeyDown(uint16_t& Key, TShiftState) override {
        if (Key == plat::VK_RETURN || Key == plat::VK_ESCAPE) Close();
        else if (Key == plat::VK_SPACE) FButton->SetPressed(true);
    }
    void KeyUp(uint16_t& Key, TShiftState) override {
        if (Key == plat::VK_SPACE && FButton->Pressed()) Close();
    }

private:
    void ButtonClick(TObject*) { Close(); }

    TBoxText* FText = nullptr;
    TBoxButton* FButton = nullptr;
};

// Whether a window system shows windows to a person: none after a failed start, nothing to
// see on the headless one.
bool CanShowWindows() {
    return plat::HasWindowSystem() && WS().Interactive();
}

}  // namespace

// ---- ShowMessageBox -----------------------------------------------------------------------------

void ShowMessageBox(const std::string& title, const std::string& text) {
    if (!CanShowWindows()) return;
    plat::WindowSystem& ws = WS();
    const HWND previousFocus = ws.Focus();
    auto form = std::make_unique<TMessageForm>(title, text);
    form->Open();
    // While the box is up, the other windows take no presses and cannot be closed; the window
    // manager's close reaches the box as WM_CLOSE, as any form's. The box's window going ends
    // its modal time.
    ws.BeginModal(form->Handle());
    const auto closed = [&form] { return !form->Visible(); };
    while (!closed()) {
        try {
            ws.Turn(plat::WindowSystem::Wait::Yes, closed);
        } catch (const std::exception& e) {
            // Not a second box over this one: the standard error only.
            WriteErrorLine(title + ": " + e.what());
        }
    }
    form.reset();
    if (ws.IsWindow(previousFocus)) ws.SetFocus(previousFocus);
    ws.Idle();
}

}  // namespace orbel
