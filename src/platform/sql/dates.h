#pragma once
// Dates as the server reads the program's date texts.
#include <QString>

namespace sql {

// A date or date-time text as the server reads it for a date column (day
// first: dd/mm/yy[yy] [hh:mm[:ss]], also ISO yyyy-mm-dd[ hh:mm:ss] and
// yyyymmdd; an empty text is 1900-01-01) in the ISO form dates are stored
// in: "yyyy-MM-dd HH:mm:ss". A null QString when the text is no date.
QString isoDateTime(const QString& text);

} // namespace sql
