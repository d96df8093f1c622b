/*
 * Picks the program's parameter string from the first source present and overwrites the password
 * held in the arguments and the environment block. ArgumentosPrivados has to be built first: it
 * copies the arguments, then blanks the originals through borraClaveDeArgumentos and the variable
 * through apartaVariable. tomaParametrosPrograma later works on that copy, decodes the chosen
 * source with textoDeBytes and blanks the copy as well. The blanking depends on the byte offsets
 * textoDeBytes records, which tie each position in the decoded text to the bytes to overwrite.
 */
#include "app/argumentos.h"

#include "app/startup.h"
#include "platform/vb/codec.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace app {

namespace {

bool esOpcionEntrada(const char* arg) { return std::strcmp(arg, kOpcionParametrosEntrada) == 0; }

// The first line of the input, without its line end.
QString primeraLinea(std::FILE* entrada) {
    std::string linea;
    // `c` stays an int so that a 0xFF byte is not mistaken for EOF; an input that is empty or at
    // its end gives an empty string.
    for (int c = std::fgetc(entrada); c != EOF && c != '\n'; c = std::fgetc(entrada))
        linea.push_back(char(c));
    if (!linea.empty() && linea.back() == '\r')
        linea.pop_back();
    return textoDeBytes(QByteArrayView(linea.data(), qsizetype(linea.size())));
}

// The length of the UTF-8 character that starts at `i`, or 0 when the
// bytes there are not one (a lone byte of another code page, a cut or
// overlong sequence, a surrogate).
qsizetype largoUtf8(QByteArrayView b, qsizetype i, char32_t* cp) {
    const auto u = [&](qsizetype k) { return static_cast<unsigned char>(b[k]); };
    const unsigned char c = u(i);
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    qsizetype n;
    // These limits apply to the second byte only; the lead bytes E0, ED, F0 and F4 narrow them,
    // and later bytes use the full 80 to BF.
    unsigned char min = 0x80, max = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            min = 0xA0;
        else if (c == 0xED)
            max = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            min = 0x90;
        else if (c == 0xF4)
            max = 0x8F;
    } else
        return 0;
    // Tested before any following byte is read, so a sequence cut off by the end of the input is
    // never read past it.
    if (i + n > b.size())
        return 0;
    // The mask keeps the lead byte's payload bits. For C3 B1, n is 2: C3 & 1F gives 3, and (3 <<
    // 6) | 31 gives F1, the letter ñ.
    char32_t v = c & (0xFF >> (n + 1));
    for (qsizetype k = 1; k < n; ++k) {
        const unsigned char d = u(i + k);
        if (d < (k == 1 ? min : 0x80) || d > (k == 1 ? max : 0xBF))
            return 0;
        v = (v << 6) | (d & 0x3F);
    }
    *cp = v;
    return n;
}

// Blanks, in the environment block the process started with (the one
// /proc/<pid>/environ shows), the value of every entry of the variable, and
// removes it from the environment; gives the first value.
std::optional<QByteArray> apartaVariable(const char* nombre) {
    std::optional<QByteArray> valor;
    const size_t largo = std::strlen(nombre);
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, nombre, largo) != 0 || (*e)[largo] != '=')
            continue;
        char* texto = *e + largo + 1;
        // QByteArray copies the characters, so the value survives the memset below. Later entries
        // of the same name are still blanked, but do not replace the first.
        if (!valor)
            valor = QByteArray(texto);
        // Must come before unsetenv, which takes the entry out of `environ` without clearing its
        // characters.
        std::memset(texto, ' ', std::strlen(texto));
    }
    ::unsetenv(nombre);
    return valor;
}

} // namespace

ArgumentosPrivados::ArgumentosPrivados(int argc, char** argv) : argc_(argc) {
    copias_.reserve(size_t(std::max(argc, 0)));
    // A null argument is copied as an empty string, so the indexes of the copy match those of the
    // original.
    for (int i = 0; i < argc; ++i)
        copias_.emplace_back(argv[i] ? argv[i] : "");
    // The pointers are taken once copias_ has stopped growing, because moving a short string can
    // move its characters.
    for (std::string& c : copias_)
        punteros_.push_back(c.data());
    punteros_.push_back(nullptr);
    // Only after the copy is complete: this blanks the password in the originals, and the copy is
    // what the program goes on to read.
    borraClaveDeArgumentos(argc, argv);
    variable_ = apartaVariable(kVariableParametros);
}

QString textoDeBytes(QByteArrayView bytes, std::vector<qsizetype>* inicios) {
    QString texto;
    texto.reserve(bytes.size());
    if (inicios) {
        inicios->clear();
        inicios->reserve(size_t(bytes.size()) + 1);
    }
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t cp = 0;
        qsizetype n = largoUtf8(bytes, i, &cp);
        if (n == 0) {
            // One byte is consumed as one character, so decoding resumes at the very next byte.
            // The offsets in `inicios` count on fromCp1252 giving one UTF-16 unit for it.
            texto += vb::fromCp1252(QByteArray(1, bytes[i]));
            n = 1;
        } else if (QChar::requiresSurrogates(cp)) {
            texto += QChar(QChar::highSurrogate(cp));
            texto += QChar(QChar::lowSurrogate(cp));
            // A surrogate pair is two units of text from one sequence, so the same byte offset is
            // recorded twice, here and below.
            if (inicios)
                inicios->push_back(i);
        } else {
            texto += QChar(char16_t(cp));
        }
        if (inicios)
            inicios->push_back(i);
        i += n;
    }
    if (inicios)
        inicios->push_back(bytes.size());
    return texto;
}

void borraClaveDeArgumentos(int argc, char** argv) {
    // The command line as the start-up reads it, where each argument starts
    // in it, and where each of its characters starts among its bytes.
    struct Pieza {
        char* bytes;
        QString texto;
        std::vector<qsizetype> inicios;
        qsizetype desde;
    };
    std::vector<Pieza> piezas;
    QString linea;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        // The blanks and the skipped null arguments follow the join in tomaParametrosPrograma, so
        // positions in both lines agree.
        if (!piezas.empty())
            linea += QLatin1Char(' ');
        Pieza p{argv[i], {}, {}, linea.size()};
        p.texto = textoDeBytes(QByteArrayView(argv[i], qsizetype(std::strlen(argv[i]))), &p.inicios);
        linea += p.texto;
        piezas.push_back(std::move(p));
    }
    for (const TramoParametro& t : tramosParametro(linea, QStringLiteral("@Password"))) {
        const qsizetype fin = t.fin < 0 ? linea.size() : t.fin;
        for (const Pieza& p : piezas) {
            // Clips the span to this argument. With arguments of 12 and 2 characters, starting at
            // 0 and 13, a span from 10 to 15 covers characters 10 and 11 of the first and both of
            // the second.
            const qsizetype desde = std::max(t.inicio, p.desde) - p.desde;
            const qsizetype hasta = std::min(fin, p.desde + p.texto.size()) - p.desde;
            if (hasta <= desde)
                continue;
            // `hasta` may equal the text's length; the extra last entry of `inicios` makes that
            // index valid.
            for (qsizetype b = p.inicios[size_t(desde)]; b < p.inicios[size_t(hasta)]; ++b)
                if (p.bytes[b] != '=')
                    p.bytes[b] = ' ';
        }
    }
}

ParametrosPrograma tomaParametrosPrograma(ArgumentosPrivados& argumentos, std::FILE* entrada) {
    const int argc = argumentos.argc();
    char** argv = argumentos.argv();
    ParametrosPrograma r;
    bool porEntrada = false;
    // The option counts wherever it stands among the arguments, and it wins over the variable even
    // when both are given.
    for (int i = 1; i < argc; ++i)
        porEntrada = porEntrada || (argv[i] && esOpcionEntrada(argv[i]));
    if (porEntrada) {
        r.cadena = primeraLinea(entrada);
    } else if (argumentos.variable()) {
        r.cadena = textoDeBytes(*argumentos.variable());
    } else {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            if (argv[i])
                args << textoDeBytes(QByteArrayView(argv[i], qsizetype(std::strlen(argv[i]))));
        r.cadena = args.join(QLatin1Char(' '));
        r.desdeLinea = true;
    }
    // Done after the join above, which still needs the password, and whichever source was used.
    borraClaveDeArgumentos(argc, argv);
    return r;
}

} // namespace app
