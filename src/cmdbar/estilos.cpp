/*
 * Picks the command bar's colour style and caption font from the configuration file, the
 * environment and the command line. ThemeFromIni is the main path: it fills in a missing user or
 * database name, lets buscaSeccion choose a section, reads its "Styles" value and turns that skin
 * index into a style with SkinToStyle. coloresDeEstilo gives the colours of a style. The ini
 * readings share one object created on first use. setLineaComandos replaces the command line and
 * so changes what later calls of BarDbName return.
 */
#include "cmdbar/estilos.h"

#include "platform/companion/archivoini.h"
#include "platform/companion/entorno.h"
#include "platform/core/vberror.h"
#include "platform/vb/codec.h"
#include "platform/vb/convert.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cmath>
#include <optional>

namespace cmdbar {

namespace {

using ctl::rgb;

// A null text and an empty one differ here: null falls back to the program's arguments, while an
// empty text that is not null stands for a command line with no parameters.
QString& lineaPrueba() {
    static QString linea;   // null: the program's own arguments
    return linea;
}

// The leading number of a text rounded half to even into a 16-bit integer;
// nothing when it does not fit.
std::optional<qint16> numeroInicial(const QString& texto) {
    double leido = 0;
    try {
        leido = vb::Val(texto);
    } catch (const core::VbError&) {
        return std::nullopt;   // an exponent past any number: as out of range as a large one
    }
    const double v = std::nearbyint(leido);   // default rounding: half to even
    // Written as a negated range test so that a NaN is refused too. Rounding comes first: 2.5
    // gives 2, 3.5 gives 4, and 32767.4 still fits.
    if (!(v >= -32768.0 && v <= 32767.0))
        return std::nullopt;
    return static_cast<qint16>(v);
}

// The companion objects the style choice keeps for itself.
vexalon2::ArchivoIni& iniPropio() {
    static vexalon2::ArchivoIni ini;
    return ini;
}
vexalon2::Entorno& entornoPropio() {
    static vexalon2::Entorno entorno;
    return entorno;
}

QString entorno(const char* nombre) { return qEnvironmentVariable(nombre).trimmed(); }

} // namespace

qint16 NormalizeStyle(int n) { return (n >= 1 && n <= 5) ? static_cast<qint16>(n) : 2; }

ColoresEstilo coloresDeEstilo(int style) {
    switch (NormalizeStyle(style)) {
    case 1: return {rgb(96, 138, 204), rgb(20, 78, 170), rgb(170, 205, 245)};
    case 3: return {rgb(160, 155, 135), rgb(130, 125, 105), rgb(70, 70, 70)};
    case 4: return {rgb(135, 133, 150), rgb(105, 103, 125), rgb(35, 75, 150)};
    case 5: return {rgb(122, 122, 122), rgb(88, 88, 88), rgb(212, 212, 212)};
    default: return {rgb(42, 42, 42), rgb(59, 59, 59), rgb(204, 204, 204)};
    }
}

ColoresEstilo coloresVSCode() { return {rgb(52, 52, 52), rgb(74, 74, 74), rgb(255, 255, 255)}; }

qint16 SkinToStyle(int n) { return (n >= 0 && n <= 4) ? static_cast<qint16>(n + 1) : 2; }

QString AddPathSeparator(const QString& path) {
    const QString p = path.trimmed();
    if (p.isEmpty())
        return {};
    if (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\')))
        return p;
    return p + QLatin1Char('\\');
}

QString IniFilePath(const QString& file) {
    if (file.trimmed().isEmpty())
        return {};
    return vexalon2::ArchivoIni::Ruta(file.trimmed());
}

QString ReadIniValue(const QString& file, const QString& section, const QString& key, const QString& def) {
    const QString path = IniFilePath(file);
    if (path.isEmpty())
        return def;
    // The empty default makes a missing key and an empty value look alike, so both end in def.
    const QString v = iniPropio().LeeIni(path, section, key, QString());
    if (v.isEmpty())
        return def;
    return v.left(1023);
}

QString BarUserName() {
    const QString u = entorno("USERNAME");
    return u.isEmpty() ? QStringLiteral("DEFAULT") : u;
}

QString BarDbName() {
    QString db = CommandLineValue(QStringLiteral("@dbname"));
    if (!db.isEmpty())
        return db;
    for (const char* nombre : {"TQL_DBNAME", "GDBNAME", "DBNAME"}) {
        db = entorno(nombre);
        if (!db.isEmpty())
            return db;
    }
    return QStringLiteral("DEFAULT");
}

QString lineaComandos() {
    if (!lineaPrueba().isNull())
        return lineaPrueba();
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return args.join(QLatin1Char(' '));
}

void setLineaComandos(const QString& linea) { lineaPrueba() = linea; }

QString CommandLineValue(const QString& key) {
    const QString cmd = lineaComandos().trimmed();
    const QString k = key.trimmed().toUpper();
    if (cmd.isEmpty() || k.isEmpty())
        return {};
    // The key is matched without regard to case, and blanks may stand around "=". With the key
    // @dbname, the line @DBNAME = "Shop 1" ; x is cut after the key, then after "=", then at ";",
    // and loses its blanks and quotes to give Shop 1.
    const qsizetype at = cmd.indexOf(k, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const QString rest = cmd.mid(at + k.size()).trimmed();
    if (!rest.startsWith(QLatin1Char('=')))
        return {};
    QString value = rest.mid(1);
    const qsizetype semi = value.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        value.truncate(semi);
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value.trimmed();
}

namespace {
// -1 when missing or out of range; nothing when the value does not fit 16 bits.
std::optional<int> valorSeccion(const QString& file, const QString& section) {
    if (section.trimmed().isEmpty())
        return -1;
    const QString v = ReadIniValue(file, section, QStringLiteral("Styles"), QString()).trimmed();
    if (v.isEmpty())
        return -1;
    // There are two kinds of refusal: 150 fits 16 bits but lies outside 0 to 99 and gives -1, so a
    // search goes on; 40000 does not fit and gives nothing, which ends the search.
    const auto n = numeroInicial(v);
    if (!n)
        return std::nullopt;
    if (*n < 0 || *n >= 100)
        return -1;
    return *n;
}

// The first candidate with a value from 0 to 99 wins, so their order is the priority. For user U1
// and database D1 on computer P1 it is U1Styles, P1|U1Styles, U1_D1Styles, P1|U1_D1Styles,
// D1_D1Styles. Candidates that need an empty name are left out. When none has a usable value, the
// first section ending in STYLES is taken without a check of its value.
std::optional<QString> buscaSeccion(const QString& file, const QString& user, const QString& db) {
    const QString u = user.trimmed().toUpper();
    const QString d = db.trimmed().toUpper();
    const QString pc = entorno("COMPUTERNAME").toUpper();
    QStringList candidatas;
    if (!u.isEmpty()) {
        candidatas << u + QStringLiteral("Styles");
        if (!pc.isEmpty())
            candidatas << pc + QLatin1Char('|') + u + QStringLiteral("Styles");
    }
    if (!u.isEmpty() && !d.isEmpty()) {
        candidatas << u + QLatin1Char('_') + d + QStringLiteral("Styles");
        if (!pc.isEmpty())
            candidatas << pc + QLatin1Char('|') + u + QLatin1Char('_') + d + QStringLiteral("Styles");
    }
    if (!d.isEmpty())
        candidatas << d + QLatin1Char('_') + d + QStringLiteral("Styles");
    for (const QString& s : candidatas) {
        const auto v = valorSeccion(file, s);
        if (!v)
            return std::nullopt;   // a value too large stops the search
        if (*v >= 0)
            return s;
    }
    return FirstStylesSection(file);
}
} // namespace

// Folds a value too large and a missing one into -1; buscaSeccion needs them apart and so calls
// valorSeccion itself.
int SectionStyleValue(const QString& file, const QString& section) {
    const auto v = valorSeccion(file, section);
    return v ? *v : -1;
}

QString FirstStylesSection(const QString& file) {
    const QString path = IniFilePath(file);
    if (path.isEmpty())
        return {};
    for (const QString& nombre : iniPropio().Secciones(path))
        if (nombre.right(6).compare(QLatin1String("STYLES"), Qt::CaseInsensitive) == 0)
            return nombre;
    return {};
}

QString FindStylesSection(const QString& file, const QString& user, const QString& db) {
    return buscaSeccion(file, user, db).value_or(QString());
}

qint16 ThemeFromIni(const QString& user, const QString& db) {
    const QString file = QString::fromLatin1(ArchivoConfiguracion);
    QString u = user.trimmed().toUpper();
    if (u.isEmpty())
        u = BarUserName().toUpper();
    QString d = db.trimmed().toUpper();
    if (d.isEmpty())
        d = BarDbName().toUpper();

    QString value;
    // A search stopped by a value too large leaves section empty, so the value then comes from the
    // fallbacks below.
    const QString section = buscaSeccion(file, u, d).value_or(QString());
    if (!section.isEmpty())
        value = ReadIniValue(file, section, QStringLiteral("Styles"), QString()).trimmed();
    if (value.isEmpty()) {
        const QString seccionLib = entornoPropio().UsuarioWindows().toUpper() + QStringLiteral("Styles");
        value = iniPropio().LeeIni(QString::fromLatin1(ArchivoConfiguracion), seccionLib, QStringLiteral("Styles"),
                                   QStringLiteral("0"));
    }
    if (value.isEmpty())
        value = ReadIniValue(file, QStringLiteral("UtilQvBar_") + d, QStringLiteral("Estilo"), QString()).trimmed();
    if (value.isEmpty())
        value = QStringLiteral("4");
    // The number is a skin index, not a style: "4" gives style 5 and "150" gives style 2. A value
    // too large for 16 bits counts as 0 and gives style 1.
    const qint16 n = numeroInicial(value).value_or(0);
    return SkinToStyle(n);
}

// Here the stored number is the style itself, with no shift by SkinToStyle. A result of 0 tells
// the caller that the file gives no usable style.
qint16 ThemeFileStyle(const QString& file) {
    const QString path = IniFilePath(file);
    if (path.isEmpty() || !QFile::exists(path))
        return 0;
    QString v = ReadIniValue(file, QStringLiteral("UtilQvBar"), QStringLiteral("Theme"), QString()).trimmed();
    if (v.isEmpty())
        v = ReadIniValue(file, QStringLiteral("UtilQvBar"), QStringLiteral("Estilo"), QString()).trimmed();
    if (v.isEmpty())
        return 0;
    const qint16 n = numeroInicial(v).value_or(0);
    return (n >= 1 && n <= 5) ? n : 0;
}

// Tries the section of the user and database, then the database's own, then the Skin key of
// UtilQvBar; an empty value passes to the next. A result of 0 means that none had a value. A
// number found is a skin index, so 3 gives style 4, and 9 gives style 2 rather than 0.
qint16 StylesFileStyle(const QString& file) {
    const QString path = IniFilePath(file);
    if (path.isEmpty() || !QFile::exists(path))
        return 0;
    const QString u = BarUserName().toUpper();
    const QString d = BarDbName().toUpper();
    QString v = ReadIniValue(file, u + QLatin1Char('_') + d + QStringLiteral("Styles"), QStringLiteral("Styles"),
                             QString()).trimmed();
    if (v.isEmpty())
        v = ReadIniValue(file, d + QLatin1Char('_') + d + QStringLiteral("Styles"), QStringLiteral("Styles"), QString())
                .trimmed();
    if (v.isEmpty())
        v = ReadIniValue(file, QStringLiteral("UtilQvBar"), QStringLiteral("Skin"), QString()).trimmed();
    if (v.isEmpty())
        return 0;
    return SkinToStyle(numeroInicial(v).value_or(0));
}

QString FuenteTitulos() {
    const QString section = BarUserName().toUpper() + QLatin1Char('_') + BarDbName().toUpper() + QStringLiteral("Font");
    const QString font =
        ReadIniValue(QString::fromLatin1(ArchivoConfiguracion), section, QStringLiteral("Font"), QStringLiteral("Segoe UI"))
            .trimmed();
    // Needed for a value of blanks, which becomes empty only with the trim.
    return font.isEmpty() ? QStringLiteral("Segoe UI") : font;
}

} // namespace cmdbar
