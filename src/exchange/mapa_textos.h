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
