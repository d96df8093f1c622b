#pragma once
// The running totals of a document's articles grid, one record per group
// (the article's rubro or type as the grid shows it). The document grid
// engine's totaliser sizes and fills the array; the shared module only looks
// groups up in it. It lives here, next to that lookup, until the document
// grid engine has a library of its own.
#include <QString>

#include <vector>

namespace app {

// A pair of texts: a column or group name and its value. The statement
// builder's pending pairs and the totals share this record.
struct CampoValor {
    QString Campo;
    QString Valor;
};

// A dynamic array as the program's modules keep them: it starts unallocated,
// ReDim gives it elements 0..ultimo, and any access to an element of an
// unallocated array, or outside 0..UBound, raises error 9 (subscript out of
// range), which reaches the caller.
class ArregloCampoValor {
public:
    bool asignado() const { return asignado_; }
    // Fresh elements 0..ultimo, all empty. ultimo < 0 raises error 9.
    void ReDim(int ultimo);
    // Elements 0..ultimo keeping the present ones (new ones empty). On an
    // unallocated array it behaves as ReDim. ultimo < 0 raises error 9.
    void ReDimPreserve(int ultimo);
    // Back to unallocated.
    void Erase();
    // Index of the last element; error 9 when unallocated.
    int UBound() const;
    int LBound() const;
    // Element i; error 9 when unallocated or out of range.
    CampoValor& operator[](int i);
    const CampoValor& operator[](int i) const;

private:
    void compruebaIndice(int i) const;
    std::vector<CampoValor> elementos_;
    bool asignado_ = false;
};

// The program's totals by group.
extern ArregloCampoValor gTotales;

// Index of the first group of gTotales whose name, without NUL characters
// and characters 255 and trimmed, equals the trimmed `nombre` (case
// ignored); -1 when none does. Error 9 when gTotales is unallocated.
int IndiceEnTotales(const QString& nombre);

} // namespace app
