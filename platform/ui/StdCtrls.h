#pragma once
// TGroupBox: a captioned frame that holds other controls.
#include "platform/core/Export.h"
#include "platform/ui/Controls.h"

ORBEL_API_BEGIN
namespace orbel {

// A framed, captioned panel that holds controls; radio buttons on one group box form one group.
class TGroupBox : public TCustomControl {
public:
    ORBEL_PUBLISHED(TGroupBox)
    explicit TGroupBox(TComponent* AOwner);
    // A group box made in code in one line: owned by its parent and shown on it at these bounds,
    // with this caption.
    TGroupBox(TWinControl* AParent, int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight,
              const std::string& ACaption);

    // A panel named by its caption as it stands (the group box draws no prefix).
    plat::a11y::Role AccessibleRole() const override { return plat::a11y::Role::Panel; }
    std::string AccessibleName() const override { return Caption(); }

protected:
    void Paint() override;
};

}  // namespace orbel
ORBEL_API_END
