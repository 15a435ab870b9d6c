// The form-description reader.
//
// Sections:
//   1. Errors          every fault becomes EReadError "Line N: <what>: <why>"
//   2. Lexer           text -> tokens (identifiers, integers, strings, symbols)
//   3. Parser          tokens -> a tree of objects and their assignments, checked for syntax
//   4. Applier         the tree -> components: classes, creation order, values, Loaded
//   5. Readers         ReadComponentText, ReadComponentRes, CreateComponentFromText,
//                      ReadComponentFile
//
// The writer is in FormWriter.cpp.
// Reading parses the whole text first, so a syntax fault is found before any component exists;
// the applier then frees whatever it created if a value cannot be applied.
#include "platform/core/FormReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Properties.h"
#include "platform/core/Resources.h"
#include "platform/core/Utf8.h"

namespace orbel {

namespace {

// Nested objects deeper than this are refused: each level is a recursion of the parser and the
// applier, and no real form comes near it.
constexpr int kMaxObjectDepth = 64;
// A description of more objects or values than these is refused while it is parsed, before any
// component exists: each object becomes a component of a few kilobytes and each value a call,
// and no real form holds more than a few hundred of either. (64 MiB of text would otherwise
// make millions of components.)
constexpr size_t kMaxObjects = 10000;
constexpr size_t kMaxValues = 1000000;

// ---------------------------------------------------------------------------------------------
// 1. Errors
// ---------------------------------------------------------------------------------------------

[[noreturn]] void Fail(size_t line, std::string_view context, std::string_view why) {
    std::string message = "Line " + std::to_string(line) + ": ";
    if (!context.empty()) message.append(context).append(": ");
    message.append(why);
    throw EReadError(std::move(message));
}

// Runs fn; an error of the class library it raises becomes an EReadError that keeps its class
// and message and adds the line and what was being read. A message that quotes a huge value is
// cut.
template <class Fn>
auto Guard(size_t line, std::string_view context, Fn&& fn) -> decltype(fn()) {
    constexpr size_t kMaxMessage = 200;
    try {
        return fn();
    } catch (const Exception& e) {
        std::string why = std::string(e.ClassName()) + ": " + e.Message().substr(0, kMaxMessage);
        if (e.Message().size() > kMaxMessage) why += "...";
        Fail(line, context, why);
    }
}

// Pieces of the text in messages are cut short, so hostile input gives short messages.
constexpr size_t kMaxQuoted = 40;
// Dotted property paths are longer by nature: Orbel1.NormalColors.Gradient.StoredString.
constexpr size_t kMaxPath = 100;

std::string Cut(std::string_view s, size_t max = kMaxQuoted) {
    std::string out(s.substr(0, max));
    if (s.size() > max) out += "...";
    return out;
}

std::string Quote(std::string_view s) {
    std::string out = "'";
    out += Cut(s);
    out += '\'';
    return out;
}

// ---------------------------------------------------------------------------------------------
// 2. Lexer
// ---------------------------------------------------------------------------------------------

enum class Tok { End, Ident, Integer, String, Symbol, Error };

struct Token {
    Tok kind = Tok::End;
    size_t line = 1;
    std::string text;        // Ident: the name; String: its UTF-8 text; Integer: its spelling;
                             // Symbol: the character; Error: what is wrong
    uint64_t magnitude = 0;  // Integer: the value without sign
    bool hex = false;        // Integer: written as $hex (a 32-bit pattern)
    bool overflow = false;   // Integer: more than 32 bits
};

bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Splits the text into tokens on demand. A lexical fault becomes an Error token, reported by the
// parser when it reaches it, so the message names what the parser was reading there.
class Lexer {
public:
    explicit Lexer(std::string_view text) : FText(text) {
        if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;  // a byte-order mark
    }

    const Token& Peek() {
        if (!FHasPeek) {
            FPeek = Scan();
            FHasPeek = true;
        }
        return FPeek;
    }

    Token Take() {
        Peek();
        if (FPeek.kind != Tok::Error) FHasPeek = false;  // an error stays the current token
        return FPeek;
    }

private:
    char At(size_t i) const { return i < FText.size() ? FText[i] : '\0'; }
    bool AtEnd() const { return FPos >= FText.size(); }

    Token Make(Tok kind, std::string text = {}) const {
        Token t;
        t.kind = kind;
        t.line = FLine;
        t.text = std::move(text);
        return t;
    }

    // Lines end with LF, CR LF or a lone CR.
    void SkipBlanks() {
        while (!AtEnd()) {
            char c = FText[FPos];
            if (c == '\n' || (c == '\r' && At(FPos + 1) != '\n')) ++FLine;
            else if (c != ' ' && c != '\t' && c != '\r') return;
            ++FPos;
        }
    }

    Token Scan() {
        SkipBlanks();
        if (AtEnd()) return Make(Tok::End);
        char c = FText[FPos];
        if (IsAlpha(c)) return ScanIdent();
        if (IsDigit(c) || c == '$') return ScanNumber();
        if (c == '\'' || c == '#') return ScanString();
        if (std::string_view(":=[],.+-").find(c) != std::string_view::npos) {
            ++FPos;
            return Make(Tok::Symbol, std::string(1, c));
        }
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x21 && b < 0x7F) return Make(Tok::Error, "unexpected character '" + std::string(1, c) + "'");
        static constexpr char kHex[] = "0123456789ABCDEF";
        return Make(Tok::Error, std::string("unexpected byte $") + kHex[b >> 4] + kHex[b & 0xF]);
    }

    Token ScanIdent() {
        size_t start = FPos;
        while (!AtEnd() && (IsAlpha(FText[FPos]) || IsDigit(FText[FPos]))) ++FPos;
        return Make(Tok::Ident, std::string(FText.substr(start, FPos - start)));
    }

    // Decimal digits, or $ and hex digits. The magnitude saturates above 32 bits.
    Token ScanNumber() {
        size_t start = FPos;
        Token t = Make(Tok::Integer);
        t.hex = FText[FPos] == '$';
        if (t.hex) ++FPos;
        size_t digits = 0;
        for (; !AtEnd(); ++FPos, ++digits) {
            int d = t.hex ? HexDigit(FText[FPos]) : (IsDigit(FText[FPos]) ? FText[FPos] - '0' : -1);
            if (d < 0) break;
            t.magnitude = t.magnitude * (t.hex ? 16u : 10u) + static_cast<uint64_t>(d);
            if (t.magnitude > 0xFFFFFFFFu) {
                t.overflow = true;
                t.magnitude = 0xFFFFFFFFu;
            }
        }
        t.text = std::string(FText.substr(start, FPos - start));
        if (digits == 0) return Make(Tok::Error, "hex digits expected after '$'");
        if (At(FPos) == '.' && IsDigit(At(FPos + 1)))
            return Make(Tok::Error, "floating-point values are not supported");
        if (IsAlpha(At(FPos)) || IsDigit(At(FPos))) return Make(Tok::Error, "invalid number " + Quote(FText.substr(start, FPos + 1 - start)));
        return t;
    }

    // Quoted parts and #code characters written next to each other form one string.
    Token ScanString() {
        Token t = Make(Tok::String);
        while (!AtEnd()) {
            if (FText[FPos] == '\'') {
                if (!ScanQuoted(t.text)) return Make(Tok::Error, "unterminated string");
            } else if (FText[FPos] == '#') {
                if (auto err = ScanCharCode(t.text); !err.empty()) return Make(Tok::Error, err);
            } else {
                break;
            }
        }
        if (!utf8::IsValid(t.text)) return Make(Tok::Error, "string is not valid UTF-8");
        return t;
    }

    // 'text' with '' for a quote; a string ends on its own line.
    bool ScanQuoted(std::string& out) {
        ++FPos;
        while (true) {
            if (AtEnd() || FText[FPos] == '\n' || FText[FPos] == '\r') return false;
            if (FText[FPos] == '\'') {
                if (At(FPos + 1) != '\'') {
                    ++FPos;
                    return true;
                }
                ++FPos;
            }
            out += FText[FPos++];
        }
    }

    // #13 or #$0D: one code point; returns what is wrong, or nothing.
    std::string ScanCharCode(std::string& out) {
        ++FPos;
        bool hex = At(FPos) == '$';
        if (hex) ++FPos;
        uint64_t cp = 0;
        size_t digits = 0;
        for (; !AtEnd(); ++FPos, ++digits) {
            int d = hex ? HexDigit(FText[FPos]) : (IsDigit(FText[FPos]) ? FText[FPos] - '0' : -1);
            if (d < 0) break;
            cp = std::min<uint64_t>(cp * (hex ? 16u : 10u) + static_cast<uint64_t>(d), 0x110000);
        }
        if (digits == 0) return "character code expected after '#'";
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return "invalid character code";
        utf8::Append(out, static_cast<uint32_t>(cp));
        return {};
    }

    std::string_view FText;
    size_t FPos = 0;
    size_t FLine = 1;
    Token FPeek;
    bool FHasPeek = false;
};

// ---------------------------------------------------------------------------------------------
// 3. Parser
// ---------------------------------------------------------------------------------------------

// Kept small: a description may hold millions of values, all read before the first is applied.
struct ValueNode {
    enum class Kind : uint8_t { Integer, String, Ident, Set };
    Kind kind = Kind::Integer;
    int32_t integer = 0;  // every integer of a description fits 32 bits
    std::string text;     // String: the text; Ident: the name; Set: the elements, each followed by ','
};

struct Assignment {
    size_t line = 0;
    std::string path;  // "A.B.C", one string: most paths fit in it without an allocation
    ValueNode value;
};

struct ObjectNode {
    size_t line = 0;
    std::string name;  // may be empty: `object TClass`
    std::string className;
    std::deque<Assignment> values;  // grows in blocks: no copy of all values as it grows
    std::vector<ObjectNode> children;

    const std::string& Label() const { return name.empty() ? className : name; }
};

std::string ObjectContext(const ObjectNode& node) { return "object " + Quote(node.Label()); }

// "property 'Object.A.B.C'", cut after kMaxPath characters however long the path is.
std::string PropertyContext(std::string_view objectLabel, std::string_view path) {
    std::string s(objectLabel.substr(0, kMaxPath + 1));
    if (s.size() <= kMaxPath) s.append(".").append(path.substr(0, kMaxPath + 1));
    return "property '" + Cut(s, kMaxPath) + "'";
}

// A class name as messages give it.
std::string ClassText(std::string_view name) { return "class " + Cut(name); }

//   form       = object END
//   object     = "object" [name ":"] class { assignment | object } "end"
//   assignment = name { "." name } "=" value
//   value      = ["+" | "-"] integer | string { "+" string } | ident | "[" [ident {"," ident}] "]"
class Parser {
public:
    explicit Parser(std::string_view text) : FLexer(text) {}

    ObjectNode ParseForm() {
        ObjectNode root = ParseObject(1);
        const Token& t = FLexer.Peek();
        if (t.kind != Tok::End) Unexpected(t, "end of text after the last 'end'");
        return root;
    }

private:
    static bool IsKeyword(const Token& t, std::string_view word) {
        return t.kind == Tok::Ident && plat::SameText(t.text, word);
    }
    // The words that open and close objects are never names of values.
    static bool IsReserved(const Token& t) { return IsKeyword(t, "object") || IsKeyword(t, "end"); }
    static bool IsSymbol(const Token& t, char c) { return t.kind == Tok::Symbol && t.text[0] == c; }

    static std::string Describe(const Token& t) {
        switch (t.kind) {
            case Tok::End: return "end of text";
            case Tok::String: return "a string";
            default: return Quote(t.text);
        }
    }

    // What is being read, for messages; made only when a message needs it.
    std::string Context() const {
        if (FAssignment) return PropertyContext(*FObjectLabel, FAssignment->path);
        return FObject ? ObjectContext(*FObject) : std::string();
    }

    [[noreturn]] void Unexpected(const Token& t, std::string_view expected) const {
        if (t.kind == Tok::Error) Fail(t.line, Context(), t.text);
        Fail(t.line, Context(), std::string(expected) + " expected but " + Describe(t) + " found");
    }

    Token Expect(Tok kind, std::string_view what) {
        Token t = FLexer.Take();
        if (t.kind != kind) Unexpected(t, what);
        return t;
    }

    ObjectNode ParseObject(int depth) {
        Token start = FLexer.Take();
        if (!IsKeyword(start, "object")) Unexpected(start, "'object'");
        if (depth > kMaxObjectDepth)
            Fail(start.line, Context(), "objects nested more than " + std::to_string(kMaxObjectDepth) + " deep");
        if (++FObjects > kMaxObjects)
            Fail(start.line, Context(), "more than " + std::to_string(kMaxObjects) + " objects in one description");
        ObjectNode node;
        node.line = start.line;
        node.className = Expect(Tok::Ident, "object name").text;
        if (IsSymbol(FLexer.Peek(), ':')) {
            FLexer.Take();
            node.name = std::move(node.className);
            node.className = Expect(Tok::Ident, "class name").text;
        }
        const ObjectNode* outer = std::exchange(FObject, &node);
        while (true) {
            const Token& t = FLexer.Peek();
            if (IsKeyword(t, "end")) {
                FLexer.Take();
                break;
            }
            if (IsKeyword(t, "object")) {
                node.children.push_back(ParseObject(depth + 1));
            } else if (t.kind == Tok::Ident) {
                if (++FValues > kMaxValues)
                    Fail(t.line, Context(), "more than " + std::to_string(kMaxValues) + " values in one description");
                node.values.push_back(ParseAssignment(node.Label()));
            } else if (t.kind == Tok::End) {
                Fail(t.line, Context(), "'end' of the object begun on line " + std::to_string(node.line) +
                                           " expected but end of text found");
            } else {
                Unexpected(t, "property name, 'object' or 'end'");
            }
        }
        FObject = outer;
        return node;
    }

    Assignment ParseAssignment(const std::string& objectLabel) {
        Assignment a;
        Token name = FLexer.Take();
        a.line = name.line;
        a.path = std::move(name.text);
        FAssignment = &a;
        FObjectLabel = &objectLabel;
        while (IsSymbol(FLexer.Peek(), '.')) {
            FLexer.Take();
            a.path += '.';
            a.path += Expect(Tok::Ident, "property name").text;
        }
        Token eq = FLexer.Take();
        if (!IsSymbol(eq, '=')) Unexpected(eq, "'='");
        a.value = ParseValue();
        FAssignment = nullptr;
        return a;
    }

    ValueNode ParseValue() {
        Token t = FLexer.Take();
        ValueNode v;
        if (IsSymbol(t, '-') || IsSymbol(t, '+')) {
            v.integer = IntegerOf(Expect(Tok::Integer, "integer"), t.text[0] == '-');
        } else if (t.kind == Tok::Integer) {
            v.integer = IntegerOf(t, false);
        } else if (t.kind == Tok::String) {
            v.kind = ValueNode::Kind::String;
            v.text = std::move(t.text);
            while (IsSymbol(FLexer.Peek(), '+')) {
                FLexer.Take();
                v.text += Expect(Tok::String, "string").text;
            }
        } else if (t.kind == Tok::Ident && !IsReserved(t)) {
            v.kind = ValueNode::Kind::Ident;
            v.text = std::move(t.text);
        } else if (IsSymbol(t, '[')) {
            v.kind = ValueNode::Kind::Set;
            ParseSetElements(v.text);
        } else {
            Unexpected(t, "value");
        }
        return v;
    }

    void ParseSetElements(std::string& elements) {
        if (IsSymbol(FLexer.Peek(), ']')) {
            FLexer.Take();
            return;
        }
        while (true) {
            Token e = FLexer.Take();
            if (e.kind != Tok::Ident || IsReserved(e)) Unexpected(e, "set element");
            elements += e.text;
            elements += ',';
            Token sep = FLexer.Take();
            if (IsSymbol(sep, ']')) return;
            if (!IsSymbol(sep, ',')) Unexpected(sep, "',' or ']'");
        }
    }

    // Decimal values must fit in 32 signed bits; $hex values are 32-bit patterns.
    int32_t IntegerOf(const Token& t, bool negative) const {
        if (t.overflow) Fail(t.line, Context(), "integer " + Quote(t.text) + " is out of the 32-bit range");
        int64_t value = t.hex ? static_cast<int32_t>(static_cast<uint32_t>(t.magnitude))
                              : static_cast<int64_t>(t.magnitude);
        if (negative) value = -value;
        if (value < INT32_MIN || value > INT32_MAX)
            Fail(t.line, Context(), "integer " + Quote((negative ? "-" : "") + t.text) + " is out of the 32-bit range");
        return static_cast<int32_t>(value);
    }

    Lexer FLexer;
    size_t FObjects = 0;
    size_t FValues = 0;
    // What is being read: the object, and the assignment within it while one is read.
    const ObjectNode* FObject = nullptr;
    const Assignment* FAssignment = nullptr;
    const std::string* FObjectLabel = nullptr;
};

// ---------------------------------------------------------------------------------------------
// 4. Applier
// ---------------------------------------------------------------------------------------------

std::string DescribeValue(const ValueNode& v) {
    switch (v.kind) {
        case ValueNode::Kind::Integer: return "integer " + std::to_string(v.integer);
        case ValueNode::Kind::String: return "a string";
        case ValueNode::Kind::Ident: return "identifier " + Quote(v.text);
        case ValueNode::Kind::Set: return "a set";
    }
    return {};
}

const plat::Ident* FindIdent(std::span<const plat::Ident> idents, std::string_view name) {
    for (const plat::Ident& i : idents)
        if (plat::SameText(i.Name, name)) return &i;
    return nullptr;
}

std::string IdentList(std::span<const plat::Ident> idents) {
    std::string s;
    for (const plat::Ident& i : idents) s += (s.empty() ? "" : ", ") + std::string(i.Name);
    return s;
}

// Builds the components of a parsed description into a root. On failure, Discard frees every
// component the read created, last first, and resets their fields on the root.
class Applier {
public:
    Applier(TComponent& root, ReadMode mode) : FRoot(root), FRootInfo(root.GetClassInfo()), FMode(mode) {}

    void ReadRoot(const ObjectNode& node) {
        if (node.className != FRoot.ClassName() && FMode != ReadMode::Preview)
            Fail(node.line, ObjectContext(node),
                 "the description is of " + ClassText(node.className) + ", the root is a " +
                     std::string(FRoot.ClassName()));
        FRoot.SetComponentState(csLoading, true);
        if (!node.name.empty() && node.name != FRoot.Name())
            Guard(node.line, ObjectContext(node), [&] { FRoot.SetName(node.name); });
        ApplyValues(FRoot, node);
        for (const ObjectNode& child : node.children) ReadChild(child, FRoot);
    }

    // Loaded for the root and then each created component, in the order of creation. A failing
    // Loaded does not keep the others from being called; the first error is raised afterwards.
    void CallLoaded() {
        std::exception_ptr first;
        auto call = [&](TComponent* c) {
            try {
                c->Loaded();
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        };
        call(&FRoot);
        for (const Created& c : FCreated) call(c.component);
        FCreated.clear();
        if (first) std::rethrow_exception(first);
    }

    void Discard() noexcept {
        for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) {
            if (it->field) {
                try {
                    it->field->Set(FRoot, nullptr);
                } catch (const Exception&) {
                    // The read has failed already; its error is the one to report.
                }
            }
            delete it->component;
        }
        FCreated.clear();
        FRoot.SetComponentState(csLoading, false);
    }

private:
    struct Created {
        TComponent* component;
        const plat::FieldInfo* field;  // the root's field set to it, if any
    };

    // Registration (owner, name, field, state, parent) is complete before the first value.
    void ReadChild(const ObjectNode& node, TComponent& parent) {
        const std::string context = ObjectContext(node);
        const plat::ClassInfo& cls = ResolveClass(node);
        const plat::FieldInfo* field = node.name.empty() ? nullptr : FRootInfo.FindField(node.name);
        if (field && field->Class && !cls.InheritsFrom(*field->Class))
            Fail(node.line, context,
                 ClassText(node.className) + " does not fit the field " + node.name + " of class " +
                     std::string(field->Class->Name));
        if (!cls.Create) Fail(node.line, context, ClassText(node.className) + " cannot be created");

        TComponent* c = Guard(node.line, context, [&] { return cls.Create(&FRoot); });
        if (!c) Fail(node.line, context, ClassText(node.className) + " created no component");
        FCreated.push_back({c, nullptr});
        if (!node.name.empty()) Guard(node.line, context, [&] { c->SetName(node.name); });
        if (field && field->Set) {
            Guard(node.line, context, [&] { field->Set(FRoot, c); });
            FCreated.back().field = field;
        }
        c->SetComponentState(csLoading, true);
        c->SetComponentState(csReading, true);
        Guard(node.line, context, [&] { c->SetParentComponent(&parent); });
        ApplyValues(*c, node);
        c->SetComponentState(csReading, false);
        for (const ObjectNode& child : node.children) ReadChild(child, *c);
    }

    // The classes of the root's published fields (and their bases) first, then the registry.
    const plat::ClassInfo& ResolveClass(const ObjectNode& node) const {
        for (const plat::ClassInfo* owner = &FRootInfo; owner; owner = owner->Parent)
            for (const plat::FieldInfo& f : owner->Fields)
                for (const plat::ClassInfo* c = f.Class; c; c = c->Parent)
                    if (c->Name == node.className) return *c;
        if (const plat::ClassInfo* c = FindClass(node.className)) return *c;
        Fail(node.line, ObjectContext(node), ClassText(node.className) + " not found");
    }

    void ApplyValues(TComponent& component, const ObjectNode& node) {
        for (const Assignment& a : node.values) Apply(component, node.Label(), a);
    }

    // Walks A.B through the read side of each Object property, then sets the last segment.
    void Apply(TObject& target, const std::string& objectLabel, const Assignment& a) {
        const std::string context = PropertyContext(objectLabel, a.path);
        TObject* obj = &target;
        for (std::string_view rest = a.path;;) {
            const size_t dot = rest.find('.');
            const std::string_view segment = rest.substr(0, dot);
            auto* holder = dynamic_cast<TPersistent*>(obj);
            if (!holder) Fail(a.line, context, "a " + std::string(obj->ClassName()) + " has no published properties");
            const plat::PropInfo* prop = holder->GetClassInfo().FindProp(segment);
            if (!prop)
                Fail(a.line, context,
                     "class " + std::string(holder->ClassName()) + " has no property " + Quote(segment));
            if (dot == std::string_view::npos) {
                SetValue(*obj, *prop, a, context);
                return;
            }
            if (prop->Kind != plat::PropKind::Object || !prop->GetObj)
                Fail(a.line, context, Quote(segment) + " is not an object property");
            obj = Guard(a.line, context, [&] { return prop->GetObj(*obj); });
            if (!obj) Fail(a.line, context, Quote(segment) + " holds no object");
            rest.remove_prefix(dot + 1);
        }
    }

    void SetValue(TObject& obj, const plat::PropInfo& prop, const Assignment& a, const std::string& context) {
        const ValueNode& v = a.value;
        auto wrongKind = [&](std::string_view expected) {
            Fail(a.line, context, std::string(expected) + " expected but " + DescribeValue(v) + " found");
        };
        auto setOrd = [&](int64_t value) {
            if (!prop.SetOrd) Fail(a.line, context, "the property cannot be written");
            Guard(a.line, context, [&] { prop.SetOrd(obj, value); });
        };
        switch (prop.Kind) {
            case plat::PropKind::Integer:
                if (v.kind == ValueNode::Kind::Integer) return setOrd(v.integer);
                if (v.kind != ValueNode::Kind::Ident) wrongKind("an integer");
                if (const plat::Ident* id = FindIdent(prop.Idents, v.text)) return setOrd(id->Value);
                Fail(a.line, context, Quote(v.text) + " is not a known constant");
            case plat::PropKind::Boolean:
                if (v.kind == ValueNode::Kind::Ident && plat::SameText(v.text, "True")) return setOrd(1);
                if (v.kind == ValueNode::Kind::Ident && plat::SameText(v.text, "False")) return setOrd(0);
                wrongKind("True or False");
                return;
            case plat::PropKind::Enum:
                if (v.kind != ValueNode::Kind::Ident) wrongKind("an identifier");
                if (const plat::Ident* id = FindIdent(prop.Idents, v.text)) return setOrd(id->Value);
                Fail(a.line, context, Quote(v.text) + " is not one of " + IdentList(prop.Idents));
            case plat::PropKind::Set:
                if (v.kind != ValueNode::Kind::Set) wrongKind("a set");
                return setOrd(SetBits(prop, v, a.line, context));
            case plat::PropKind::String:
                if (v.kind != ValueNode::Kind::String) wrongKind("a string");
                if (!prop.SetStr) Fail(a.line, context, "the property cannot be written");
                Guard(a.line, context, [&] { prop.SetStr(obj, v.text); });
                return;
            case plat::PropKind::Object:
                Fail(a.line, context, "an object property takes no value; set its properties by dotted names");
            case plat::PropKind::Event:
                if (v.kind != ValueNode::Kind::Ident) wrongKind("a method name");
                return BindEvent(obj, prop, v.text, a.line, context);
            case plat::PropKind::Component: {
                if (v.kind != ValueNode::Kind::Ident) wrongKind("a component name");
                if (!prop.SetRef) Fail(a.line, context, "the property cannot be written");
                // Set once the whole description is read: the component may stand after it.
                FReferences.push_back({&obj, &prop, v.text, a.line, context});
                return;
            }
        }
    }

    static int64_t SetBits(const plat::PropInfo& prop, const ValueNode& v, size_t line, const std::string& context) {
        uint64_t bits = 0;
        for (std::string_view rest = v.text; !rest.empty();) {
            const std::string_view e = rest.substr(0, rest.find(','));
            rest.remove_prefix(e.size() + 1);
            const plat::Ident* id = FindIdent(prop.Idents, e);
            if (!id) Fail(line, context, Quote(e) + " is not one of " + IdentList(prop.Idents));
            if (id->Value < 0 || id->Value > 63) Fail(line, context, Quote(e) + " has no bit in a set");
            bits |= uint64_t{1} << id->Value;
        }
        return static_cast<int64_t>(bits);
    }

    void BindEvent(TObject& obj, const plat::PropInfo& prop, const std::string& method, size_t line,
                   const std::string& context) {
        const plat::MethodInfo* m = FRootInfo.FindMethod(method);
        if (!m && FMode == ReadMode::Preview) return;  // the program that has the method is not here
        if (!m || !m->Bind)
            Fail(line, context, "class " + std::string(FRootInfo.Name) + " has no published method " + Quote(method));
        if (!prop.EventField) Fail(line, context, "the property cannot be written");
        Guard(line, context, [&] {
            TNotifyEvent bound = m->Bind(FRoot);
            if (TNotifyEvent* field = prop.EventField(obj)) *field = bound;
        });
    }

public:
    // Sets the component references by name, now that every component of the description exists.
    void ResolveReferences() {
        for (const Reference& r : FReferences) {
            TComponent* ref = plat::SameText(r.name, FRoot.Name()) ? &FRoot : FRoot.FindComponent(r.name);
            if (!ref) Fail(r.line, r.context, "no component named " + Quote(r.name));
            Guard(r.line, r.context, [&] { r.prop->SetRef(*r.obj, ref); });
        }
        FReferences.clear();
    }

private:
    struct Reference {
        TObject* obj;
        const plat::PropInfo* prop;
        std::string name;
        size_t line;
        std::string context;
    };

    TComponent& FRoot;
    const plat::ClassInfo& FRootInfo;
    const ReadMode FMode;
    std::vector<Created> FCreated;
    std::vector<Reference> FReferences;
};

void ReadTree(const ObjectNode& tree, TComponent& root, ReadMode mode = ReadMode::Exact) {
    Applier applier(root, mode);
    try {
        applier.ReadRoot(tree);
        applier.ResolveReferences();
    } catch (...) {
        applier.Discard();
        throw;
    }
    applier.CallLoaded();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 5. Readers
// ---------------------------------------------------------------------------------------------

void ReadComponentText(std::string_view text, TComponent* root) {
    if (!root) throw EReadError("Cannot read a form description into a nil root");
    ReadTree(Parser(text).ParseForm(), *root);
}

void ReadComponentRes(std::string_view resourceName, TComponent* root) {
    plat::ResourceData data = plat::FindResource(resourceName);
    if (data.empty()) throw EResNotFound(Format(SResNotFound, {resourceName}));
    ReadComponentText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), root);
}

namespace {
// Set while CreateComponentFromText constructs its root; the root's own built-in description is
// then left out (ReadInheritedComponent).
bool gRootFromText = false;
}  // namespace

void ReadInheritedComponent(std::string_view resourceName, TComponent* root) {
    if (std::exchange(gRootFromText, false)) return;
    ReadComponentRes(resourceName, root);
}

TComponent* CreateComponentFromText(std::string_view text, TComponent* owner, const plat::ClassInfo* rootClass,
                                    ReadMode mode) {
    ObjectNode tree = Parser(text).ParseForm();
    const std::string context = ObjectContext(tree);
    const plat::ClassInfo* cls = FindClass(tree.className);
    if (!cls && rootClass && mode == ReadMode::Preview) cls = rootClass;
    if (!cls) Fail(tree.line, context, ClassText(tree.className) + " not found");
    if (rootClass && !cls->InheritsFrom(*rootClass))
        Fail(tree.line, context,
             "the root must be a " + std::string(rootClass->Name) + ", not a " + std::string(cls->Name));
    if (!cls->Create) Fail(tree.line, context, ClassText(tree.className) + " cannot be created");
    struct RootFromText {
        RootFromText() { gRootFromText = true; }
        ~RootFromText() { gRootFromText = false; }
    };
    TComponent* root = Guard(tree.line, context, [&] {
        RootFromText creating;
        return cls->Create(owner);
    });
    if (!root) Fail(tree.line, context, ClassText(tree.className) + " created no component");
    try {
        ReadTree(tree, *root, mode);
    } catch (...) {
        delete root;
        throw;
    }
    return root;
}

namespace {

// Descriptions are small; a larger file is refused before it fills the memory.
constexpr size_t kMaxFileSize = 64u << 20;

}  // namespace

TComponent* ReadComponentFile(const std::string& path, TComponent* owner, const plat::ClassInfo* rootClass,
                              ReadMode mode) {
    std::string text, error;
    if (!plat::ReadRegularFile(path, kMaxFileSize, text, error)) throw EReadError(path + ": cannot read: " + error);
    try {
        return CreateComponentFromText(text, owner, rootClass, mode);
    } catch (const EReadError& e) {
        throw EReadError(path + ": " + e.Message());
    }
}

}  // namespace orbel
