#pragma once
// How wide a text is in the font of a window, in twips. The document grids
// give their column widths as "n capital X letters" of the window that lays
// them out; the measure is a small interface so tests use a fixed one and
// the layouts come out the same on every machine.
#include <QString>

class QWidget;

namespace documents {

class MedidorTexto {
public:
    virtual ~MedidorTexto() = default;
    // The width of `texto` in twips; 0 for the empty text.
    virtual int TextWidth(const QString& texto) const = 0;
};

// The measure of a real window: its current font, 15 twips to a pixel.
class MedidorVentana : public MedidorTexto {
public:
    explicit MedidorVentana(const QWidget* ventana) : ventana_(ventana) {}
    int TextWidth(const QString& texto) const override;

private:
    const QWidget* ventana_;
};

// A measure where every character is as wide as every other; for tests and
// for grids that are never shown.
class MedidorFijo : public MedidorTexto {
public:
    explicit MedidorFijo(int twipsPorLetra) : twipsPorLetra_(twipsPorLetra) {}
    int TextWidth(const QString& texto) const override { return int(texto.size()) * twipsPorLetra_; }

private:
    int twipsPorLetra_;
};

} // namespace documents
