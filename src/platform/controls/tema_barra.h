#pragma once
// What the window look needs of a command bar (type name "UtilQv" or
// "UtilQvBar"): the bar control implements it. It lives with the controls so
// that the bar does not depend on the start-up and look folder.
#include <QtGlobal>

namespace ctl {

class TemaBarraComandos {
public:
    virtual ~TemaBarraComandos() = default;
    // Assigning the theme makes the bar derive its theme from its own settings.
    virtual void setTheme(qint16 tema) = 0;
    // Colours the bar with the scheme of that theme (outside 1 to 5: 2).
    virtual void ApplyColorStyle(qint16& nStyle) = 0;
};

} // namespace ctl
