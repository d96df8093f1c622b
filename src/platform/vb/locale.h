#pragma once
// The locale the VB helpers read and write numbers and dates in. VB took it
// from the workstation's regional settings; here it defaults to Qt's default
// locale (the system's, unless the program or a test pins another one).
#include <QLocale>

namespace vb {

void setLocale(const QLocale& locale);
QLocale locale();
// Back to following QLocale() (undoes setLocale).
void resetLocale();

} // namespace vb
