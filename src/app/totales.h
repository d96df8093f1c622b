#pragma once
// The running totals of a document's articles grid, one record per group
// (the article's rubro or type as the grid shows it). The document grid
// engine's totaliser sizes and fills the array; the shared module only looks
// groups up in it. It lives here, next to that lookup, until the document
// grid engine has a library of its own.
#include "db/builder.h"

#include <QString>

namespace app {

// The record and the dynamic array are the statement builder's.
using CampoValor = db::CampoValor;
using ArregloCampoValor = db::ArregloCampoValor;

// The program's totals by group.
extern ArregloCampoValor gTotales;

// Index of the first group of gTotales whose name, without NUL characters
// and characters 255 and trimmed, equals the trimmed `nombre` (case
// ignored); -1 when none does. Error 9 when gTotales is unallocated.
int IndiceEnTotales(const QString& nombre);

} // namespace app
