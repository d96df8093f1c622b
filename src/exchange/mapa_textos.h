#pragma once
// Maps keyed by code texts, for the hundreds of thousands of codes and
// articles of a large count file. Each entry keeps its key's hash code
// beside it (the hasher below is deliberately not noexcept, which is what
// makes the standard map store the code): a lookup compares two texts only
// when their codes agree, and growing the map rehashes no text. Entries stay
// where they are as the map grows, so pointers to them may be kept.
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace exchange {

// A key may also be looked for as a view of a text (no text built for it).
struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(QStringView texto) const { return qHash(texto); }   // NOLINT: not noexcept on purpose
    std::size_t operator()(const QString& texto) const { return qHash(texto); }   // NOLINT: the same code
};
struct IgualTexto {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

template <class Valor>
using MapaTextos = std::unordered_map<QString, Valor, HashTexto, IgualTexto>;
using ConjuntoTextos = std::unordered_set<QString, HashTexto, IgualTexto>;

} // namespace exchange

namespace exchange {

// Texts numbered in the order they were added, kept side by side in one
// buffer: a million codes take their characters and eight bytes each, not
// a text object and an allocation each. A view it gives lasts until the
// next text is added.
class TextosNumerados {
public:
    size_t size() const { return fines_.size(); }
    bool empty() const { return fines_.empty(); }
    QStringView operator[](size_t n) const {
        const qsizetype desde = n == 0 ? 0 : fines_[n - 1];
        return QStringView(textos_).mid(desde, fines_[n] - desde);
    }
    QStringView back() const { return (*this)[size() - 1]; }
    void push_back(QStringView texto) {
        textos_.append(texto);
        fines_.push_back(textos_.size());
    }
    // Gives the memory back.
    void libera() {
        textos_ = QString();
        std::vector<qsizetype>().swap(fines_);
    }

private:
    QString textos_;
    std::vector<qsizetype> fines_;   // where each text ends in textos_
};

// The distinct codes of a count file, numbered in the order they first
// appear: a million lookups over up to hundreds of thousands of codes. An
// open-addressed table of one 36-byte cell per code that holds the code's
// hash and, for a code of up to 27 Latin-1 characters (barcodes and codes in
// their stored 25-character form are), its text: a lookup reads one cell,
// not a chain of nodes and a text elsewhere.
class IndiceCodigos {
public:
    // The number of `codigo` in `distintos`; a code not seen before is
    // appended to `distintos` and gets the next number.
    qint32 numero(QStringView codigo, TextosNumerados& distintos);
    // The number of `codigo`, or -1 when it was never numbered.
    qint32 busca(QStringView codigo, const TextosNumerados& distintos) const;

private:
    static constexpr int kLargoEnCelda = 27;
    struct Celda {
        quint32 huella = 0;
        qint32 numero = -1;   // -1: empty
        qint8 largo = -1;     // the inline text's length; -1: the text is only in `distintos`
        char texto[kLargoEnCelda];
    };
    static_assert(sizeof(Celda) == 36);

    static bool guardaEnCelda(Celda& c, QStringView codigo);
    static bool mismaClave(const Celda& c, QStringView codigo, const TextosNumerados& distintos);
    void crece();

    std::vector<Celda> celdas_;
    size_t usadas_ = 0;
};

} // namespace exchange
