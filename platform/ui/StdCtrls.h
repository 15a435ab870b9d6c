#pragma once
// TGroupBox: a captioned frame that holds other controls.
#include "platform/ui/Controls.h"

class TGroupBox : public TCustomControl {
public:
    ORBEL_PUBLISHED(TGroupBox)
    explicit TGroupBox(TComponent* AOwner);

protected:
    void Paint() override;
};
