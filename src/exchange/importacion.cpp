#include "exchange/importacion.h"

#include "app/archivos.h"
#include "app/display.h"
#include "app/fechas.h"
#include "app/settings.h"
#include "app/texto.h"
#include "counts/planilla.h"
#include "counts/sentencias.h"
#include "platform/ado/command.h"
#include "platform/ado/errors.h"
#include "db/quoting.h"
#include "exchange/archivos_importados.h"
#include "exchange/huella.h"
#include "exchange/mapa_textos.h"
#include "lookup/existearticulo.h"
#include "numbering/stock.h"
#include "platform/companion/carpetas.h"
#include "platform/companion/utiles.h"
#include "platform/ui/uiport.h"
#include "platform/vb/codec.h"
#include "platform/vb/convert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/vb/filewriter.h"
#include <QStringBuilder>

#include <bit>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace exchange {

namespace {

bool gImportando = false;

class MarcaImportando {
public:
    MarcaImportando() { gImportando = true; }
    ~MarcaImportando() { gImportando = false; }
    MarcaImportando(const MarcaImportando&) = delete;
    MarcaImportando& operator=(const MarcaImportando&) = delete;
};

const QString& tituloAvisoImport() {
    static const QString t = QStringLiteral("Aviso al Usuario");
    return t;
}

void avisoImport(const QString& texto, ui::Icon icono) {
    ui::msgBox(texto, ui::Buttons::OK, icono, tituloAvisoImport());
}

QString textoNumero(double v) {
    return vb::Value(v).text();
}

double numeroCelda(const QString& texto) {
    return numeroDeCantidad(texto);
}

// The position of a field as Fields().Item finds it by name (the exact name
// first, then without case); a name the result lacks raises as Item does.
// Found once per result, not once per row.
int posicionCampoImport(const ado::Recordset& rs, const QString& nombre) {
    const ado::Fields campos = rs.Fields();
    const long n = campos.Count();
    for (long i = 0; i < n; ++i)
        if (campos.Item(i).Name() == nombre)
            return int(i);
    for (long i = 0; i < n; ++i)
        if (campos.Item(i).Name().compare(nombre, Qt::CaseInsensitive) == 0)
            return int(i);
    campos.Item(nombre);
    return -1;
}

QString campoImport(const ado::Recordset& rs, int posicion) {
    return vexalon2::Utiles().ValorCampo(rs.Fields(posicion).Value()).text();
}

// Counts repeat (a few distinct quantities over a hundred thousand rows):
// the grid text of each number is made once per import.
class TextosNumeroImport {
public:
    const QString& texto(double v) {
        auto it = textos_.find(clave(v));
        if (it == textos_.end())
            it = textos_.emplace(clave(v), textoNumero(v)).first;
        return it->second;
    }
    const QString& diferencia(double v) {
        auto it = diferencias_.find(clave(v));
        if (it == diferencias_.end())
            it = diferencias_.emplace(clave(v), app::FmtMoneda(texto(v), app::kDecimalesConfigurados, false)).first;
        return it->second;
    }

private:
    // By bits: 0 and -0 compare equal but may not read the same.
    static quint64 clave(double v) { return std::bit_cast<quint64>(v); }
    std::unordered_map<quint64, QString> textos_, diferencias_;
};

// Codes compared as the server compares them: case and trailing blanks ignored.
QString claveCodigoImport(const QString& codigo) {
    qsizetype n = codigo.size();
    while (n > 0 && codigo[n - 1] == QLatin1Char(' '))
        --n;
    return n == codigo.size() ? codigo.toUpper() : codigo.left(n).toUpper();
}

// The key a code is looked up under: its stored form as the server compares it.
QString claveDeBusqueda(const QString& codigo) {
    return claveCodigoImport(vexalon2::Utiles().CompletaCodigo(codigo, 25));
}

quint64 huellaClave(QStringView clave) {
    return quint64(qHash(clave, size_t(0x9e3779b97f4a7c15ULL)));
}

// The codes of one lookup by the hash of their keys: one cell of 16 bytes
// per code, so that a million codes take some 32 MB where a map of their
// texts took hundreds. Codes may share a key (one code written with other
// blanks or letter case); a row of the articles is checked against every
// code whose hash it meets.
class ClavesBuscadas {
public:
    explicit ClavesBuscadas(size_t codigos) {
        size_t n = 16;
        while (n < codigos * 2)
            n *= 2;
        celdas_.assign(n, Celda{});
    }
    void agrega(quint64 huella, qint32 numero) {
        const size_t mascara = celdas_.size() - 1;
        size_t i = size_t(huella) & mascara;
        while (celdas_[i].numero >= 0)
            i = (i + 1) & mascara;
        celdas_[i] = Celda{huella, numero};
    }
    template <class F>
    void paraCada(quint64 huella, F&& f) const {
        const size_t mascara = celdas_.size() - 1;
        for (size_t i = size_t(huella) & mascara; celdas_[i].numero >= 0; i = (i + 1) & mascara)
            if (celdas_[i].huella == huella)
                f(celdas_[i].numero);
    }

private:
    struct Celda {
        quint64 huella = 0;
        qint32 numero = -1;   // -1: empty
    };
    std::vector<Celda> celdas_;
};

// The articles of a file's codes. A lookup reads the articles of many codes
// at once, with the reader's own select list and matching rules: up to a
// few thousand codes in one statement, more in one pass over the articles
// (one statement, no long code lists to send). An article read is kept
// once; a code's result is its article's number, or -1.
class ArticulosImportacion {
public:
    ArticulosImportacion(db::DB_Dll& base, LectorColector lector, const QString& deposito)
        : base_(base), lector_(lector), deposito_(deposito) {}

    // Looks up `forma(n)` for each n of `codigos`, and writes the article
    // found into hallados[n] (when it holds none yet). A code longer than
    // the article code column, or empty, names no article and is not asked.
    void busca(const std::vector<qint32>& codigos, const std::function<QString(qint32)>& forma,
               std::vector<qint32>& hallados) {
        constexpr size_t lote = 4000;
        ClavesBuscadas claves(codigos.size());
        QStringList lista;
        const bool todos = codigos.size() > lote;
        size_t pedidos = 0;
        for (const qint32 n : codigos) {
            const QString f = forma(n);
            if (f.trimmed().size() > kLargoMaximoCodigo)
                continue;
            const QString guardado = vexalon2::Utiles().CompletaCodigo(f, 25);
            const QString clave = claveCodigoImport(guardado);
            if (clave.isEmpty())
                continue;
            claves.agrega(huellaClave(clave), n);
            ++pedidos;
            if (!todos)
                lista << db::quoteText(guardado);
        }
        if (pedidos == 0)
            return;
        // Most codes name an article: room for them all at once, so that a
        // hundred thousand articles are not moved again and again.
        articulos_.reserve(articulos_.size() + pedidos);
        const bool general = lector_ == LectorColector::General;
        const bool conVacio =
            general || lector_ == LectorColector::UnitechBasico || lector_ == LectorColector::Sos;
        const QString deposito = vexalon2::Utiles().CompletaCodigo(deposito_, 4);
        const QString en = QStringLiteral(" IN (") + lista.join(QLatin1Char(',')) + QStringLiteral(")");
        lista.clear();
        const QString condDeposito = QStringLiteral("(deposito=") + db::quoteText(deposito) +
                                     (conVacio ? QStringLiteral(" OR DEPOSITO IS NULL or DEPOSITO = '')")
                                               : QStringLiteral(" OR DEPOSITO IS NULL)"));
        const QString cabeza = cabezaArticulosImport(lector_);
        QString donde;
        if (todos) {
            // The depot restricts every match of these readers; the others
            // take a main barcode whatever its depot.
            const bool depositoSiempre = lector_ != LectorColector::Symbol && lector_ != LectorColector::UnitechBasico;
            donde = depositoSiempre ? condDeposito : QString();
        } else {
            switch (lector_) {
            case LectorColector::PSion:
                donde = QStringLiteral("codigobarra") + en + QStringLiteral(" and ") + condDeposito;
                break;
            case LectorColector::General:
                donde = QStringLiteral("(codigobarra") + en + QStringLiteral(" or codigobarradun") + en +
                        QStringLiteral(" or STK_MA_ARTICULOS.IDARTICULO") + en + QStringLiteral(") and ") + condDeposito;
                break;
            case LectorColector::Sos:
                donde = QStringLiteral("STK_MA_ARTICULOS.IDARTICULO") + en + QStringLiteral(" and ") + condDeposito;
                break;
            case LectorColector::Unitech:
                donde = QStringLiteral("(codigobarra") + en + QStringLiteral(" or codigobarradun") + en +
                        QStringLiteral(") and ") + condDeposito;
                break;
            default:
                donde = QStringLiteral("codigobarra") + en + QStringLiteral(" or codigobarradun") + en +
                        QStringLiteral(" and ") + condDeposito;
            }
        }
        const QString sql = donde.isEmpty() ? cabeza : cabeza + QStringLiteral(" Where ") + donde;
        ado::Recordset rs;
        base_.AbrirRecordset(sql, rs);
        if (rs.State() != ado::adStateOpen)
            throw core::VbError(core::hresult(0x80004005), QStringLiteral("No se pudieron buscar los artículos"));
        const QString claveDeposito = claveCodigoImport(deposito);
        const CamposArticulo campos = camposArticulo(rs);
        const int campoDeposito = posicionCampoImport(rs, QStringLiteral("DEPOSITOCARGA"));
        const int campoId = posicionCampoImport(rs, QStringLiteral("IDCARGA"));
        while (!rs.Eof()) {
            const vb::Value dep = rs.Fields(campoDeposito).Value();
            const QString textoDep = claveCodigoImport(dep.text());
            const bool depositoBien = dep.isNull() || textoDep == claveDeposito || (conVacio && textoDep.isEmpty());
            qint32 numero = -1;   // the row's article, once kept
            auto asigna = [&](const QString& clave) {
                if (clave.isEmpty())
                    return;
                claves.paraCada(huellaClave(clave), [&](qint32 n) {
                    if (hallados[size_t(n)] >= 0 || claveDeBusqueda(forma(n)) != clave)
                        return;
                    if (numero < 0)
                        numero = agrega(articulo(rs, campos));
                    hallados[size_t(n)] = numero;
                });
            };
            const auto campo = [&](int posicion) {
                return posicion < 0 ? QString() : claveCodigoImport(campoImport(rs, posicion));
            };
            if (lector_ == LectorColector::Sos) {
                if (depositoBien)
                    asigna(campo(campoId));
            } else if (general || lector_ == LectorColector::Unitech) {
                if (depositoBien) {
                    asigna(campo(campos.barra));
                    asigna(campo(campos.dun));
                    if (general)
                        asigna(campo(campoId));
                }
            } else if (lector_ == LectorColector::PSion) {
                if (depositoBien)
                    asigna(campo(campos.barra));
            } else {
                asigna(campo(campos.barra));
                if (depositoBien)
                    asigna(campo(campos.dun));
            }
            rs.MoveNext();
        }
        base_.CierraRecordset(rs);
    }

    const ArticuloImportado& articulo(qint32 numero) const { return articulos_[size_t(numero)]; }
    // Keeps an article found otherwise (the article finder's); its number.
    qint32 agrega(ArticuloImportado a) {
        articulos_.push_back(std::move(a));
        return qint32(articulos_.size() - 1);
    }

private:
    // Where the article's fields stand in a result of the reader's query.
    struct CamposArticulo {
        int id, descripcion, presentacion, marca, unidad, barra, familia, costo, dun = -1, udCompra = -1;
    };

    CamposArticulo camposArticulo(const ado::Recordset& rs) const {
        const bool acento = lector_ != LectorColector::Symbol;
        CamposArticulo c{posicionCampoImport(rs, QStringLiteral("IdArticulo")),
                         posicionCampoImport(rs, acento ? QStringLiteral("Descripción") : QStringLiteral("Descripcion")),
                         posicionCampoImport(rs, QStringLiteral("Presentacion")),
                         posicionCampoImport(rs, QStringLiteral("MARCA")),
                         posicionCampoImport(rs, QStringLiteral("Unidad")),
                         posicionCampoImport(rs, QStringLiteral("codigobarra")),
                         posicionCampoImport(rs, QStringLiteral("IdFamilia")),
                         posicionCampoImport(rs, QStringLiteral("Costo"))};
        if (lector_ != LectorColector::PSion) {
            c.dun = posicionCampoImport(rs, QStringLiteral("CodigoBarraDUN"));
            c.udCompra = posicionCampoImport(rs, QStringLiteral("ud_cpra"));
        }
        return c;
    }

    // A field's text as campoImport gives it; an amount's text is made once
    // per amount (a depot's costs repeat over its articles).
    QString textoImporte(const ado::Recordset& rs, int posicion) {
        const vb::Value v = rs.Fields(posicion).Value();
        if (v.type() != vb::Value::Type::Currency)
            return vexalon2::Utiles().ValorCampo(v).text();
        const auto [it, nuevo] = textosImporte_.try_emplace(v.rawCurrency().raw());
        if (nuevo)
            it->second = vexalon2::Utiles().ValorCampo(v).text();
        return it->second;
    }

    ArticuloImportado articulo(const ado::Recordset& rs, const CamposArticulo& c) {
        return ArticuloImportado{campoImport(rs, c.id).trimmed(),
                                 campoImport(rs, c.descripcion),
                                 campoImport(rs, c.presentacion),
                                 campoImport(rs, c.marca),
                                 campoImport(rs, c.unidad),
                                 campoImport(rs, c.barra).trimmed(),
                                 campoImport(rs, c.familia).trimmed(),
                                 textoImporte(rs, c.costo).trimmed(),
                                 c.dun < 0 ? QString() : campoImport(rs, c.dun),
                                 c.udCompra < 0 ? QString() : campoImport(rs, c.udCompra).trimmed()};
    }

    db::DB_Dll& base_;
    LectorColector lector_;
    QString deposito_;
    std::vector<ArticuloImportado> articulos_;
    std::unordered_map<qint64, QString> textosImporte_;
};

// The sheet store that reads the stock of an import run without a window:
// its own empty grid, the header's depot and date, and no shared depot.
struct HojaStockImport {
    ctl::FlexGrid grilla;
    counts::Planilla planilla;
    HojaStockImport(db::DB_Dll& base, const PedidoImportacion& pedido) : planilla(grilla, base) {
        planilla.IdDeposito = pedido.deposito;
        planilla.Fecha = pedido.fecha;
    }
};

// An article of the article finder's result (V_MA_ARTICULOS).
ArticuloImportado articuloDelBuscador(const ado::Recordset& rs) {
    const vexalon2::Utiles u;
    auto campo = [&](const char* nombre) {
        return u.ValorCampo(rs.Fields().Item(QString::fromLatin1(nombre)).Value()).text().trimmed();
    };
    return ArticuloImportado{campo("IDARTICULO"), campo("DESCRIPCION"), campo("PRESENTACION"), QString(),
                             campo("UDBASE"),     campo("CODIGOBARRA"), campo("IDFAMILIA"),    campo("COSTO"),
                             campo("CODIGOBARRADUN"), campo("UD_CPRA")};
}

// A line of the file once read: its code's index among the file's distinct
// codes (-1 for a blank line) and its signed quantity.
struct LineaLeida {
    qint32 codigo = -1;
    bool soloCodigo = false;   // layout "C": the finder gives the quantity
    double cantidad = 0;
};

// What a distinct code of the file came to, by its number: not yet looked
// at, no article (named among the unknown codes or not yet), or the number
// of its ArticuloResuelto.
constexpr qint32 kSinResolver = -2;
constexpr qint32 kInexistente = -1;
constexpr qint32 kInexistenteNombrado = -3;

// A code of the file that names an article, and how its lines count.
struct ArticuloResuelto {
    qint32 articulo = -1;            // in the run's ArticulosImportacion
    bool porBuscador = false;
    double cantidadBuscador = 0;
    double coeficiente = 0;          // box code: the unit conversion (0: none)
    bool multiplica = false;
    qint32 pendiente = -1;           // the article's count of this run (its number)
};

struct Pendiente {
    qsizetype fila = 0;
    double cantidad = 0;
    QString unidad;
    QString costo;
};

// The list of unknown codes beside the archive copy "<label>_<stamp>.txt":
// "<label>_<stamp>_INEXISTENTES.log" (not a ".txt", which the archive tab
// would list as an imported file).
QString nombreListaInexistentes(const QString& testigo) {
    QString base = testigo;
    if (base.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral("_INEXISTENTES.log");
}

constexpr int kInexistentesEnMensaje = 20;
// Lines named in the message of a count out of range.
constexpr int kLineasEnMensaje = 20;

} // namespace

// An import of a file into a sheet, as recorded with its counts.
struct ImportadorConteos::Registro {
    qint32 planilla = 0;
    QString archivo;        // the file's name, without folders
    QString huella;         // SHA-256 of its bytes, in hex
    qint32 vez = 1;         // imports of these bytes into the sheet, this one included
    QString procesado;      // the "_Procesado" copy's name, beside the file
    QString testigo;        // the archive copy's name, in the sheet's archive folder
    QByteArray inexistentes;   // the unknown codes in UTF-8, each followed by CR LF
    QDateTime fecha;        // when it was recorded
    bool terminado = false; // every copy written and the file read deleted
};

namespace {

// Every import of these bytes into the sheet, the first first.
std::vector<ImportadorConteos::Registro> importacionesDelContenido(ado::Connection& cn, qint32 planilla,
                                                                   const QString& huella) {
    ado::Command cmd;
    cmd.setActiveConnection(cn);
    cmd.setCommandText(QStringLiteral("SELECT ARCHIVO, VEZ, PROCESADO, TESTIGO, INEXISTENTES, FECHA, TERMINADO FROM "
                                      "PL_CONTARIOS_ARCHIVOS WHERE IDINVENTARIO = ? AND HUELLA = ? ORDER BY ID"));
    ado::Recordset rs = cmd.Execute(nullptr, {vb::Value(planilla), vb::Value(huella)});
    std::vector<ImportadorConteos::Registro> r;
    if (rs.State() != ado::adStateOpen)
        return r;
    const auto texto = [&](int i) {
        const vb::Value v = rs.Fields(i).Value();
        return v.isNull() ? QString() : v.text();
    };
    while (!rs.Eof()) {
        ImportadorConteos::Registro g;
        g.planilla = planilla;
        g.huella = huella;
        g.archivo = texto(0);
        g.vez = qint32(rs.Fields(1).Value().toDouble());
        g.procesado = texto(2);
        g.testigo = texto(3);
        g.inexistentes = texto(4).toUtf8();
        const vb::Value fecha = rs.Fields(5).Value();
        if (fecha.isDate()) {
            g.fecha = fecha.rawDate().toDateTime();
        } else if (!fecha.isNull()) {
            if (const auto d = db::readDateText(fecha.text()))
                g.fecha = d->toDateTime();
        }
        const vb::Value terminado = rs.Fields(6).Value();
        g.terminado = !terminado.isNull() && terminado.toDouble() != 0;
        r.push_back(std::move(g));
        rs.MoveNext();
    }
    rs.Close();
    return r;
}

void registraImportado(ado::Connection& cn, const ImportadorConteos::Registro& r, const QString& inexistentes) {
    ado::Command cmd;
    cmd.setActiveConnection(cn);
    cmd.setCommandText(QStringLiteral("INSERT INTO PL_CONTARIOS_ARCHIVOS (IDINVENTARIO, ARCHIVO, HUELLA, PROCESADO, TESTIGO, "
                                      "INEXISTENTES, VEZ) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    cmd.Execute(nullptr,
                {vb::Value(r.planilla), vb::Value(r.archivo), vb::Value(r.huella), vb::Value(r.procesado),
                 vb::Value(r.testigo), vb::Value(inexistentes), vb::Value(r.vez)},
                ado::adExecuteNoRecords);
}

// Once its copies are written and the file read is gone, an import is
// finished: the same bytes coming again are a new file, which the clerk is
// asked about. A failure here leaves it unfinished, which only means that
// such a file would be taken for this one and not counted.
void marcaTerminado(ado::Connection& cn, const ImportadorConteos::Registro& r) {
    try {
        ado::Command cmd;
        cmd.setActiveConnection(cn);
        cmd.setCommandText(QStringLiteral("UPDATE PL_CONTARIOS_ARCHIVOS SET TERMINADO = 1 WHERE IDINVENTARIO = ? AND "
                                          "HUELLA = ? AND ARCHIVO = ? AND VEZ = ?"));
        cmd.Execute(nullptr, {vb::Value(r.planilla), vb::Value(r.huella), vb::Value(r.archivo), vb::Value(r.vez)},
                    ado::adExecuteNoRecords);
    } catch (const core::VbError&) {
    }
}

// A failure of the database as the clerk reads it (the engine's words in
// Spanish, with the words themselves as a detail).
QString motivoDeFalla(ado::Connection& cn, const core::VbError& e) {
    long nativo = 0;
    const ado::Errors& errores = cn.Errors();
    if (errores.Count() > 0 && errores.Item(0).Description() == e.description())
        nativo = errores.Item(0).NativeError();
    return ado::explicaFalla(e.description(), nativo);
}

QString mensajeProcesado(const QString& hoja) {
    return QStringLiteral("El archivo seleccionado ya se encuentra procesado en la planilla ") + hoja;
}

// "a", "a y b", "a, b y c".
QString enumeracion(const QStringList& partes) {
    if (partes.size() <= 1)
        return partes.value(0);
    return partes.mid(0, partes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") + partes.back();
}

// What the clerk is told of an imported file that could not be finished:
// its counts are stored, what is missing, and that the file was kept to be
// imported again, which only finishes it.
QString avisoSinTerminar(const QString& ruta, qint32 planilla, const QStringList& faltan, const QString& falla) {
    QString t;
    if (!faltan.isEmpty())
        t = QStringLiteral("Los conteos quedaron guardados, pero no se pudo escribir ") + enumeracion(faltan) +
            QLatin1Char('.');
    else if (!falla.isEmpty())
        t = QStringLiteral("Los conteos quedaron guardados, pero no se pudieron escribir las copias del archivo (") +
            falla + QStringLiteral(").");
    else
        t = QStringLiteral("Los conteos quedaron guardados y las copias escritas, pero el archivo no se pudo borrar.");
    return t + QStringLiteral(" El archivo %1 se conservó y ya quedó registrado como procesado en la planilla %2: no "
                              "vuelva a contarlo; al importarlo de nuevo sólo se completan sus copias y se borra.")
                   .arg(QDir::toNativeSeparators(ruta))
                   .arg(planilla);
}

// A count as the clerk reads it: its digits, without a useless decimal part.
QString textoConteo(double v) {
    QString t = QString::number(v, 'f', 4);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

// The refusal of a file whose counts would take an article's line beyond
// what a sheet holds: the article, the figure, and the lines that bring it.
QString mensajeFueraDeRango(const ConteoFueraDeRango& e, const QString& articulo, const std::vector<int>& lineas) {
    QString m = QStringLiteral("El conteo del artículo %1 llegaría a %2, más de lo que admite una planilla (%3 cifras "
                               "enteras).")
                    .arg(articulo.trimmed(), textoConteo(e.valor))
                    .arg(kDigitosEnterosCantidad);
    if (!lineas.empty()) {
        QStringList numeros;
        const size_t mostradas = std::min<size_t>(lineas.size(), kLineasEnMensaje);
        for (size_t i = 0; i < mostradas; ++i)
            numeros << QString::number(lineas[i]);
        m += (lineas.size() == 1 ? QStringLiteral(" Línea del archivo que lo cuenta: ")
                                 : QStringLiteral(" Líneas del archivo que lo cuentan: ")) +
             numeros.join(QStringLiteral(", "));
        if (lineas.size() > mostradas)
            m += QStringLiteral(" y %1 más").arg(lineas.size() - mostradas);
        m += QLatin1Char('.');
    }
    return m + QStringLiteral(" Corrija el archivo y vuelva a importarlo.");
}

// A file of ours, complete or not at all.
bool escribeBytes(const QString& ruta, const QByteArray& bytes) {
    return vb::writeFile(ruta, bytes).ok();
}

// A text file of ours, in UTF-8 (codes and names may hold any character).
bool escribeUtf8(const QString& ruta, const QString& texto) {
    return escribeBytes(ruta, texto.toUtf8());
}

} // namespace

FilaGrilla filaGrillaVacia() {
    return FilaGrilla(colgrilla::Cantidad);
}

bool unidadDeshecha(const ado::Connection& cn) {
    return cn.TransactionUndone() != ado::Undone::No || cn.LinkLost();
}

bool importacionEnCurso() {
    return gImportando;
}

const DatosLector& datosLector(LectorColector l) {
    static const DatosLector datos[] = {
        {QString(), QStringLiteral("Leyendo Archivo Symbol"), QStringLiteral("Leyendo Archivo QV_Symbol"),
         QStringLiteral("Symbol"), QStringLiteral(".txt")},
        {QString(), QStringLiteral("Leyendo Archivo PSion"), QStringLiteral("Leyendo Archivo QV_PSion"),
         QStringLiteral("PSion"), QStringLiteral(".txt")},
        {QStringLiteral("INVENT"), QStringLiteral("Leyendo Archivo Unitech Basico PT630"),
         QStringLiteral("Leyendo Archivo Unitech Basico"), QStringLiteral("UnitechBASICO"), QStringLiteral(".txt")},
        {QStringLiteral("COLECTOR"), QStringLiteral("Leyendo Archivo Unitech Basico HT630 o Generico"),
         QStringLiteral("Leyendo Archivo Unitech Basico"), QStringLiteral("UnitechGENERAL"), QStringLiteral(".CSV")},
        {QStringLiteral("COLECTOR"), QStringLiteral("Leyendo Archivo Unitech Basico HT630 o Generico"),
         QStringLiteral("Leyendo Archivo Unitech Basico"), QStringLiteral("UnitechGENERAL"), QStringLiteral(".CSV")},
        {QString(), QStringLiteral("Leyendo Archivo Unitech"), QStringLiteral("Leyendo Archivo Unitech"),
         QStringLiteral("Unitech"), QStringLiteral(".txt")},
    };
    return datos[static_cast<int>(l)];
}

QString cabezaArticulosImport(LectorColector l) {
    const bool symbol = l == LectorColector::Symbol;
    const bool inner = symbol || l == LectorColector::PSion || l == LectorColector::Unitech;
    return QStringLiteral("SELECT ")
           + (symbol ? QStringLiteral("IdArticulo ,STK_MA_ARTICULOS.Descripcion as Descripcion,")
                     : QStringLiteral("rtrim(ltrim(IdArticulo)) as IdArticulo ,STK_MA_ARTICULOS.Descripcion as Descripción,"))
           + QStringLiteral("IdUnidad as Unidad, Codigobarradun,ud_cpra, PRESENTACION, V_TA_TIPOARTICULO.DESCRIPCION AS "
                            "MARCA, codigobarra, IdFamilia, Costo, DEPOSITO AS DEPOSITOCARGA, STK_MA_ARTICULOS.IDARTICULO "
                            "AS IDCARGA FROM STK_MA_ARTICULOS ")
           + (inner ? QStringLiteral("INNER") : QStringLiteral("LEFT OUTER"))
           + QStringLiteral(" JOIN V_TA_TIPOARTICULO ON STK_MA_ARTICULOS.IDTIPO = V_TA_TIPOARTICULO.IDTIPO");
}

QString mensajeLineasInvalidas(const std::vector<std::pair<int, QString>>& invalidas, const QString& archivoLista) {
    QString m = (invalidas.size() == 1
                     ? QStringLiteral("El archivo no se importó: 1 línea no se puede leer. Corríjala y vuelva a "
                                      "importarlo; la planilla no se modificó.")
                     : QStringLiteral("El archivo no se importó: %1 líneas no se pueden leer. Corríjalas y vuelva a "
                                      "importarlo; la planilla no se modificó.")
                           .arg(invalidas.size()));
    // With the whole list in a file the message names a few lines only.
    const size_t mostradas = std::min<size_t>(invalidas.size(), archivoLista.isEmpty() ? 30 : 10);
    for (size_t i = 0; i < mostradas; ++i)
        m += QStringLiteral("\r\nLínea %1: %2").arg(invalidas[i].first).arg(invalidas[i].second);
    if (invalidas.size() > mostradas)
        m += QStringLiteral("\r\n... y %1 más").arg(invalidas.size() - mostradas);
    if (!archivoLista.isEmpty())
        m += QStringLiteral("\r\nLa lista completa está en el archivo ") + QDir::toNativeSeparators(archivoLista);
    return m;
}

QString guardaLineasInvalidas(const QString& carpetaDatos, qint32 planilla, const QString& etiqueta,
                              const QString& archivo, const std::vector<std::pair<int, QString>>& invalidas,
                              const QDateTime& momento) {
    const QString carpeta =
        QDir(carpetaDatos).filePath(QStringLiteral("LINEAS_INVALIDAS/Planilla_") + QString::number(planilla));
    if (!QDir().mkpath(carpeta))
        return {};
    // A name of its own each time: an earlier list stays as it was.
    const QString base = etiqueta + QLatin1Char('_') + momento.toString(QStringLiteral("ddMMyyyyHHmmss"));
    QString ruta = QDir(carpeta).filePath(base + QStringLiteral(".txt"));
    for (int n = 2; QFileInfo::exists(ruta); ++n)
        ruta = QDir(carpeta).filePath(base + QStringLiteral("_%1.txt").arg(n));
    QString texto = QStringLiteral("Archivo: ") + QDir::toNativeSeparators(archivo) +
                    QStringLiteral("\r\nPlanilla: %1\r\nLíneas que no se pueden leer: %2\r\n").arg(planilla).arg(invalidas.size());
    for (const auto& [numero, motivo] : invalidas)
        texto += QStringLiteral("Línea %1: %2\r\n").arg(numero).arg(motivo);
    return escribeUtf8(ruta, texto) ? ruta : QString();
}

ImportadorConteos::ImportadorConteos(CountSink& destino, db::DB_Dll& base) : destino_(destino), base_(base) {
    buscador = [](const QString& codigo, ArticuloImportado& articulo, double& cantidad) {
        QString c = codigo, descripcion, udBase, lote;
        ado::Recordset rs;
        bool directo = false;
        vb::Currency importe;
        double leida = 0;
        qint16 modo = 0;
        if (!lookup::ExisteArticulo(c, rs, true, directo, descripcion, QString(), udBase, QString(), leida, importe,
                                    lote, QString(), modo) ||
            rs.State() != ado::adStateOpen || rs.Eof())
            return false;
        articulo = articuloDelBuscador(rs);
        cantidad = leida;
        return true;
    };
    reloj = [] { return QDateTime::currentDateTime(); };
    carpetaDatos = vexalon2::carpetaDatos();
}

namespace {

// One line split by the reader's layout, and its quantity read. Whatever a
// line holds, it ends as a line read or a line listed: nothing it raises
// leaves the import.
LineaConteo separaLinea(LectorColector lector, const FormatoImportacion& formato, const QString& linea, bool larga,
                        double& cantidad) {
    LineaConteo l;
    try {
        if (larga) {
            l.estado = LineaConteo::LineaLarga;
        } else {
            switch (lector) {
            case LectorColector::Symbol: l = separaSymbol(linea); break;
            case LectorColector::PSion: l = separaPSion(linea); break;
            case LectorColector::UnitechBasico: l = separaUnitechBasico(linea); break;
            case LectorColector::General: l = separaGeneral(linea, formato); break;
            case LectorColector::Sos: l = separaSos(linea); break;
            case LectorColector::Unitech: l = separaUnitech(linea); break;
            }
        }
        if (l.estado == LineaConteo::Valida)
            cantidad = numeroDeCantidad(l.cantidad);
    } catch (const core::VbError& e) {
        l.estado = LineaConteo::Ilegible;
        l.cantidad = e.description();
    } catch (const std::exception& e) {
        l.estado = LineaConteo::Ilegible;
        l.cantidad = QString::fromLocal8Bit(e.what());
    }
    return l;
}

// The message that ends an import whose counts were committed: what was
// read and counted, and the codes that named no article.
QString mensajeFinal(const InformeImportacion& inf) {
    QString fin = QStringLiteral("Proceso finalizado\r\nLíneas leídas: %1. Artículos contados: %2. Códigos inexistentes: %3.")
                      .arg(inf.leidas)
                      .arg(inf.articulos)
                      .arg(inf.distintosInexistentes);
    if (inf.vacias > 0)
        fin += QStringLiteral("\r\nLíneas vacías pasadas por alto: %1").arg(inf.vacias);
    if (inf.distintosInexistentes > 0) {
        fin += QStringLiteral("\r\nCódigos sin artículo, no contados:");
        for (const QString& c : std::as_const(inf.codigosInexistentes))
            fin += QStringLiteral("\r\n   ") + c;
        if (inf.distintosInexistentes > inf.codigosInexistentes.size())
            fin += QStringLiteral("\r\n   ... y %1 más").arg(inf.distintosInexistentes - inf.codigosInexistentes.size());
        if (inf.distintosInexistentes > kInexistentesEnGrilla)
            fin += QStringLiteral("\r\nLa grilla muestra los primeros %1.").arg(kInexistentesEnGrilla);
        if (!inf.listaInexistentes.isEmpty())
            fin += QStringLiteral("\r\nLa lista de códigos sin artículo quedó en ") + QDir::toNativeSeparators(inf.listaInexistentes);
    }
    if (inf.sinCantidad > 0)
        fin += QStringLiteral("\r\nLíneas sin cantidad, no contadas: %1").arg(inf.sinCantidad);
    return fin;
}

} // namespace

// One import on its way from stage to stage: what the window asked, the
// file chosen and the record it will leave, and the lines read. The stages
// take it by reference: a file's lines may be a million, and nothing of
// them is copied from one stage to the next.
struct ImportadorConteos::Corrida {
    Corrida(const PedidoImportacion& p, std::vector<FilaGrilla>& g, InformeImportacion& i)
        : pedido(p), grilla(g), inf(i), dl(datosLector(p.lector)),
          // The readers of barcodes that a collector may send without their
          // leading zeros look a code up again zero-filled to 14.
          segundaBusqueda(p.lector == LectorColector::UnitechBasico || p.lector == LectorColector::General ||
                          p.lector == LectorColector::Unitech),
          general(p.lector == LectorColector::General) {}

    // A code as the clerk is told it, as looked up first, second, and last.
    QString nombre(qint32 n) const { return distintos[size_t(n)].trimmed().toString(); }
    QString primeraForma(qint32 n) const {
        const QString c = distintos[size_t(n)].toString();
        return pedido.lector == LectorColector::Unitech ? codigoUnitech(c) : c;
    }
    QString relleno(qint32 n) const { return codigoRelleno14(primeraForma(n), general); }
    QString buscado(qint32 n) const { return segundaBusqueda ? relleno(n) : primeraForma(n); }

    const PedidoImportacion& pedido;
    std::vector<FilaGrilla>& grilla;
    InformeImportacion& inf;
    const DatosLector& dl;
    const bool segundaBusqueda;
    const bool general;
    qint32 planilla = 0;
    FormatoImportacion formato;
    QFile archivo;   // open from its sum until its lines are read
    qint64 tamano = 0;
    Registro registro;               // the record of this import
    std::vector<Registro> previos;   // the sheet's earlier imports of the same bytes
    QString dueno;                   // who holds the sheet's lock here
    // Each distinct code is kept once; a line keeps its code's index and its
    // quantity (a file may hold a million lines over a few thousand codes).
    TextosNumerados distintos;
    std::vector<LineaLeida> lineas;
    std::vector<FilaGrilla> grillaAntes;   // what a failure puts back
    app::Dll_Display* cartel = nullptr;
    counts::EscrituraPlanilla* unidad = nullptr;   // the unit of the counts, while it runs
};

// What the count of a file builds in its transaction, and lets go of with
// it: the articles found, what each distinct code came to, and each
// article's count of this run, with the lookups that made them.
struct ImportadorConteos::Cuenta {
    Cuenta(db::DB_Dll& base, const PedidoImportacion& p) : articulos(base, p.lector, p.deposito) {}

    ArticulosImportacion articulos;
    std::vector<qint32> primera, segunda;   // each code's article by the first lookup, by the zero-filled one
    TextosNumeroImport numeros;
    std::unordered_map<QString, std::pair<QString, double>> equivalencias;
    std::vector<qint32> resolucion;   // what each distinct code came to, looked at once
    std::vector<ArticuloResuelto> resueltos;
    // Each article's count of this run, in the order first counted; the
    // article's code (as the server compares it) gives its number.
    IndiceCodigos articulosContados;
    TextosNumerados clavesContadas;
    std::vector<Pendiente> pendientes;
    std::unordered_map<QString, qsizetype> filasGuardadas;   // stored lines the grid shows, by article
    std::vector<qint32> inexistentes;                        // the codes without an article, in file order
    std::vector<ConteoImportado> conteos;
    std::vector<LineaGuardada> guardadas;
};

InformeImportacion ImportadorConteos::importa(const PedidoImportacion& pedido, std::vector<FilaGrilla>& grilla) {
    InformeImportacion inf;
    if (gImportando) {
        avisoImport(QStringLiteral("Ya hay una importación en curso."), ui::Icon::Information);
        inf.resultado = InformeImportacion::Rechazado;
        return inf;
    }
    MarcaImportando marca;
    Corrida c(pedido, grilla, inf);
    // A file is summed and looked up in the sheet's record before a line of
    // it is read: one already imported is finished or asked about first.
    if (!eligeArchivo(c) || !revisaRegistro(c))
        return inf;
    // Every line is split before anything is stored: a file with lines that
    // cannot be counted is not imported at all.
    if (!leeLineas(c))
        return inf;
    // The counts and the record of the file go in together or not at all.
    if (!guardaConteos(c))
        return inf;
    // The copies are written only once committed, the file read deleted last.
    terminaImportacion(c);
    return inf;
}

// The sheet's number, the file the clerk picks, and the sum of its bytes,
// by which the sheet records what it imported. The file is read a piece at
// a time, never held whole (a collector file may be of any size), and kept
// open to be read again for its lines.
bool ImportadorConteos::eligeArchivo(Corrida& c) {
    const PedidoImportacion& pedido = c.pedido;
    InformeImportacion& inf = c.inf;
    const auto planilla = numeroPlanilla(pedido.planilla);
    if (!planilla) {
        avisoImport(QStringLiteral("El número de planilla \"%1\" no es válido.").arg(pedido.planilla.trimmed()),
                    ui::Icon::Exclamation);
        inf.resultado = InformeImportacion::Rechazado;
        return false;
    }
    c.planilla = *planilla;
    if (pedido.lector == LectorColector::General)
        c.formato = formatoImportacion(app::Cfg(QStringLiteral("ImportaMov")));

    ui::FileRequest req;
    req.filter = QStringLiteral("Archivos de Texto|*.TXT");
    req.fileName = c.dl.nombreDefecto;
    req.folder = app::carpetaDialogoArchivos();
    inf.ruta = ui::port().openFile(req);
    if (inf.ruta.isEmpty())
        return false;
    app::recuerdaCarpetaDialogoArchivos(inf.ruta);
    inf.copiaProcesada = rutaProcesado(inf.ruta, c.planilla, c.dl.quitarDelNombre);
    if (const auto hoja = planillaProcesada(inf.ruta)) {
        avisoImport(mensajeProcesado(*hoja), ui::Icon::Information);
        inf.resultado = InformeImportacion::Rechazado;
        return false;
    }

    c.archivo.setFileName(inf.ruta);
    if (!c.archivo.open(QIODevice::ReadOnly)) {
        avisoImport(QStringLiteral("No se pudo leer el archivo ") + inf.ruta, ui::Icon::Critical);
        inf.resultado = InformeImportacion::Fallido;
        return false;
    }
    HuellaSha256 suma;
    const bool sumado = suma.addData(&c.archivo);
    const QByteArray digesto = suma.result();
    if (!sumado || digesto.isEmpty()) {
        avisoImport(QStringLiteral("No se pudo leer el archivo ") + inf.ruta, ui::Icon::Critical);
        inf.resultado = InformeImportacion::Fallido;
        return false;
    }
    c.tamano = c.archivo.size();
    Registro& registro = c.registro;
    registro.planilla = c.planilla;
    registro.archivo = QFileInfo(inf.ruta).fileName().left(255);
    registro.huella = QString::fromLatin1(digesto.toHex());
    registro.procesado = QFileInfo(inf.copiaProcesada).fileName().left(255);
    return true;
}

// What this sheet recorded of these bytes. A file belongs to the sheet it
// was read into: another sheet's imports of the same bytes are no concern of
// this one. Looked at before the lines are read, so that a file whose counts
// are stored is finished without being read, and the clerk is asked about
// the same content before any wait.
bool ImportadorConteos::revisaRegistro(Corrida& c) {
    InformeImportacion& inf = c.inf;
    const qint32 planilla = c.planilla;
    c.dueno = c.pedido.dueno.isEmpty() ? counts::duenoEstacion() : c.pedido.dueno;
    // A lost link is won back (nothing of the import was sent yet) and told
    // in plain words, with who holds the sheet now if another took it.
    const auto motivoDeFallaEnPlanilla = [&](const core::VbError& e) {
        const QString motivo = motivoDeFalla(base_.gCnn, e);
        const auto perdido = counts::motivoEnlacePerdido(base_, e, planilla, c.dueno, &inf.rechazo.titular);
        inf.fallaAjena = perdido.has_value();
        return perdido.value_or(motivo);
    };
    try {
        c.previos = importacionesDelContenido(base_.gCnn, planilla, c.registro.huella);
    } catch (const core::VbError& e) {
        avisoImport(QStringLiteral("No se pudo consultar si el archivo ya fue importado: la planilla y el archivo "
                                   "quedaron como estaban.\r\n") +
                        motivoDeFallaEnPlanilla(e),
                    ui::Icon::Critical);
        inf.resultado = InformeImportacion::Fallido;
        return false;
    }
    // This very file, its counts stored and its import not finished (the
    // program or the computer stopped after the commit, or a copy could not
    // be written): what was left undone is done now, and it is not counted
    // again.
    for (const Registro& r : c.previos) {
        if (r.terminado || r.archivo != c.registro.archivo)
            continue;
        inf.copiaProcesada.clear();
        QStringList faltan;
        QString falla;
        try {
            inf.originalBorrado = terminaArchivo(r, inf.ruta, inf, faltan);
        } catch (const core::VbError& e) {
            inf.originalBorrado = false;
            falla = e.description();
        }
        QString texto = mensajeProcesado(QString::number(planilla));
        if (!inf.originalBorrado)
            texto += QStringLiteral("\r\n") + avisoSinTerminar(inf.ruta, planilla, faltan, falla);
        avisoImport(texto, inf.originalBorrado ? ui::Icon::Information : ui::Icon::Exclamation);
        inf.resultado = InformeImportacion::Rechazado;
        return false;
    }
    // The same bytes went into this sheet before, under this name or
    // another: counting them again is the clerk's decision, "No" unless
    // told otherwise.
    if (!c.previos.empty()) {
        const Registro& ultimo = c.previos.back();
        QString texto = QStringLiteral("El contenido de este archivo ya se importó en la planilla %1: archivo %2")
                            .arg(planilla)
                            .arg(ultimo.archivo);
        if (ultimo.fecha.isValid())
            texto += QStringLiteral(", el ") + ultimo.fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        if (c.previos.size() > 1)
            texto += QStringLiteral(" (ya son %1 importaciones)").arg(c.previos.size());
        texto += QStringLiteral(".\r\n¿Desea importarlo de nuevo y sumar sus conteos otra vez?");
        if (ui::msgBox(texto, ui::Buttons::YesNo, ui::Icon::Question, tituloAvisoImport(), 1) != ui::Yes) {
            inf.resultado = InformeImportacion::Rechazado;
            return false;
        }
    }
    return true;
}

// Every line split, each distinct code kept once, as the file holds it: the
// clerk is told it so, and the Unitech file's zero-fill is made again where
// it is looked up. The lines are read from the file itself, summed again as
// they are read: what is counted is what was recorded as imported.
bool ImportadorConteos::leeLineas(Corrida& c) {
    const PedidoImportacion& pedido = c.pedido;
    InformeImportacion& inf = c.inf;
    TextosNumerados& distintos = c.distintos;
    std::vector<LineaLeida>& lineas = c.lineas;
    {
        if (alPasar)
            alPasar(EtapaImportacion::TrasHuella);
        if (!c.archivo.seek(0)) {
            avisoImport(QStringLiteral("No se pudo leer el archivo ") + inf.ruta, ui::Icon::Critical);
            inf.resultado = InformeImportacion::Fallido;
            return false;
        }
        LectorLineasConteo lector(c.archivo);
        HuellaSha256 leido;
        lector.sumaEn(&leido);
        IndiceCodigos indice;
        // A count file's lines are some twenty characters long (a file of
        // a few huge lines reserves no more than a few million).
        lineas.reserve(size_t(std::min<qint64>(c.tamano / 16 + 1, qint64(1) << 22)));
        int numero = 0;
        QString linea;
        bool larga = false;
        const bool unitechBasico = pedido.lector == LectorColector::UnitechBasico;
        while (lector.siguiente(linea, larga)) {
            ++numero;
            ++inf.leidas;
            LineaLeida leida;
            // Nearly every line of these files is a plain count and a code:
            // read as the general reading would, with no text built unless
            // its code is new.
            QStringView codigoSimple;
            if (unitechBasico && !larga && separaUnitechBasicoSimple(linea, codigoSimple, leida.cantidad)) {
                leida.codigo = indice.numero(codigoSimple, distintos);
                lineas.push_back(leida);
                continue;
            }
            const LineaConteo l = separaLinea(pedido.lector, c.formato, linea, larga, leida.cantidad);
            if (l.estado == LineaConteo::Vacia) {
                lineas.push_back(leida);
                continue;
            }
            if (l.estado != LineaConteo::Valida && l.estado != LineaConteo::SoloCodigo) {
                inf.invalidas.emplace_back(numero, motivoLinea(l));
                continue;
            }
            leida.codigo = indice.numero(l.leido.isEmpty() ? l.codigo : l.leido, distintos);
            leida.soloCodigo = l.estado == LineaConteo::SoloCodigo;
            if (!leida.soloCodigo && !l.positiva())
                leida.cantidad = -leida.cantidad;
            lineas.push_back(leida);
        }
        const QByteArray digestoLeido = leido.result();
        if (lector.fallo() || digestoLeido.isEmpty()) {
            avisoImport(QStringLiteral("No se pudo leer el archivo ") + inf.ruta, ui::Icon::Critical);
            inf.resultado = InformeImportacion::Fallido;
            return false;
        }
        c.archivo.close();
        if (QString::fromLatin1(digestoLeido.toHex()) != c.registro.huella) {
            avisoImport(QStringLiteral("El archivo ") + QDir::toNativeSeparators(inf.ruta) +
                            QStringLiteral(" cambió mientras se leía: no se importó nada. Espere a que el colector "
                                           "termine de escribirlo y vuelva a importarlo."),
                        ui::Icon::Exclamation);
            inf.resultado = InformeImportacion::Fallido;
            return false;
        }
    }
    if (!inf.invalidas.empty()) {
        inf.listaInvalidas = guardaLineasInvalidas(carpetaDatos, c.planilla, c.dl.etiquetaTestigo, inf.ruta,
                                                   inf.invalidas, QDateTime::currentDateTime());
        avisoImport(mensajeLineasInvalidas(inf.invalidas, inf.listaInvalidas), ui::Icon::Exclamation);
        inf.resultado = InformeImportacion::LineasInvalidas;
        return false;
    }
    return true;
}

// One transaction holds the sheet's state and lock as checked, the counts,
// and the record of the file: a failure anywhere in it rolls all of it back
// and puts the grid back as it was.
bool ImportadorConteos::guardaConteos(Corrida& c) {
    c.grillaAntes = c.grilla;
    c.cartel = &app::gCartel();
    c.cartel->CartelInicio(c.dl.tituloProgreso, false);
    try {
        // The sheet's lock row and header are held from the checks to the
        // commit: the window's view of the sheet may be old.
        counts::EscrituraPlanilla unidad(base_.gCnn, c.planilla, c.dueno,
                                         c.pedido.planillaNueva ? counts::EstadoAdmitido::AbiertaONueva
                                                                : counts::EstadoAdmitido::Abierta);
        c.unidad = &unidad;
        struct FinUnidad {
            Corrida& c;
            ~FinUnidad() { c.unidad = nullptr; }
        } fin{c};
        if (const QString motivo = unidad.abre(); !motivo.isEmpty()) {
            c.inf.rechazo = unidad.rechazo();
            rechazaPlanilla(c, motivo);
            return false;
        }
        if (!admitePlanilla(c, unidad.estado()))
            return false;
        // The articles in batches, then the lines in file order, every
        // count in one call to the store, and the record of the file last.
        Cuenta t(base_, c.pedido);
        buscaArticulos(c, t);
        cuentaLineas(c, t);
        if (!guardaEnPlanilla(c, t))
            return false;
        registraArchivo(c, t);
        if (alPasar)
            alPasar(EtapaImportacion::AntesDeConfirmar);
        unidad.confirma();
    } catch (const core::VbError& e) {
        // Another workstation holding the sheet past the wait, or a statement
        // past its time or cancelled: told as every write tells it, once.
        if (const auto motivo = counts::motivoEsperaOTiempo(base_, e, c.planilla)) {
            c.inf.fallaAjena = true;
            deshaceSinAviso(c);
            avisoImport(*motivo + QString::fromUtf8(kNadaImportado), ui::Icon::Critical);
            return false;
        }
        // The unit is undone (the engine's words kept) before the link is won
        // back. A unit the engine undid, or a link lost and not won back,
        // takes no further write now either.
        const QString motivo = motivoDeFalla(base_.gCnn, e);
        const bool deshecha = unidadDeshecha(base_.gCnn);
        const auto perdido = counts::motivoEnlacePerdido(base_, e, c.planilla, c.dueno, &c.inf.rechazo.titular);
        c.inf.fallaAjena = deshecha || perdido.has_value();
        deshace(c, perdido.value_or(motivo));
        return false;
    }
    return true;
}

// What the sheet's records say of this file, read in the transaction once
// the gate let the import in. A new sheet's header is stored here, with its
// first counts.
bool ImportadorConteos::admitePlanilla(Corrida& c, const counts::EstadoEscritura& estado) {
    const PedidoImportacion& pedido = c.pedido;
    const qint32 planilla = c.planilla;
    // Another workstation may have imported the same bytes into the sheet
    // since the clerk was asked (or since nobody had to be). Fewer records
    // than when the clerk was asked went with a sheet deleted meanwhile.
    const std::vector<Registro> actuales = importacionesDelContenido(base_.gCnn, planilla, c.registro.huella);
    if (actuales.size() > c.previos.size()) {
        const Registro& otro = actuales.back();
        deshace(c, QStringLiteral("Mientras se leía, otra estación importó en la planilla %1 un archivo con el "
                                  "mismo contenido (%2). Vuelva a importarlo si corresponde contarlo otra vez.")
                       .arg(planilla)
                       .arg(otro.archivo));
        return false;
    }
    for (const Registro& r : actuales)
        c.registro.vez = std::max(c.registro.vez, r.vez + 1);
    if (!estado.existe) {
        const auto fecha = db::readDateText(pedido.fecha.trimmed());
        if (!fecha) {
            rechazaPlanilla(c,
                            QStringLiteral("La fecha de la planilla \"%1\" no es válida.").arg(pedido.fecha.trimmed()));
            return false;
        }
        base_.gCnn.Execute(counts::sqlEncabezado(QStringLiteral("V"), planilla,
                                                 fecha->date().toString(QStringLiteral("yyyyMMdd")), pedido.deposito,
                                                 pedido.observaciones, false),
                           nullptr, ado::adExecuteNoRecords);
    }
    return true;
}

// The articles of every code of the file, and of the zero-filled codes of
// the second lookup, read in batches before the lines are counted: a
// statement per code would cost more than the whole count.
void ImportadorConteos::buscaArticulos(Corrida& c, Cuenta& t) {
    const size_t codigos = c.distintos.size();
    t.primera.assign(codigos, -1);
    {
        std::vector<qint32> todos(codigos);
        std::iota(todos.begin(), todos.end(), 0);
        t.articulos.busca(todos, [&c](qint32 n) { return c.primeraForma(n); }, t.primera);
    }
    if (c.segundaBusqueda) {
        // Only the codes the first lookup missed, and only where
        // zero-filling changes them.
        t.segunda.assign(codigos, -1);
        std::vector<qint32> otra;
        for (qint32 n = 0; n < qint32(codigos); ++n) {
            if (t.primera[size_t(n)] < 0 && c.relleno(n) != c.primeraForma(n))
                otra.push_back(n);
        }
        t.articulos.busca(otra, [&c](qint32 n) { return c.relleno(n); }, t.segunda);
    }
}

// What a distinct code of the file comes to, looked at once, when its first
// line is counted: its article by the lookups or the article finder, and the
// conversion of a box barcode.
qint32 ImportadorConteos::resuelveCodigo(const Corrida& c, Cuenta& t, qint32 n) {
    ArticuloResuelto r;
    r.articulo = t.primera[size_t(n)];
    QString usado = c.primeraForma(n);
    if (r.articulo < 0 && c.segundaBusqueda) {
        usado = c.relleno(n);
        r.articulo = t.segunda[size_t(n)];
    }
    // The finder reads what the lookups above do not: a quantity or
    // lot prefix before the code, a scale barcode. A code longer than
    // an article's goes to it too ("12*" and a code of 24): it names
    // no article only when the finder finds none.
    if (r.articulo < 0 && c.general && buscador) {
        ArticuloImportado hallado;
        if (buscador(usado.trimmed(), hallado, r.cantidadBuscador)) {
            r.articulo = t.articulos.agrega(std::move(hallado));
            r.porBuscador = true;
        }
    }
    if (r.articulo < 0)
        return kInexistente;
    const ArticuloImportado& a = t.articulos.articulo(r.articulo);
    if (!r.porBuscador && c.pedido.lector != LectorColector::PSion &&
        a.codigoBarraDun.trimmed().compare(usado.trimmed(), Qt::CaseInsensitive) == 0) {
        auto eq = t.equivalencias.find(a.idArticulo);
        if (eq == t.equivalencias.end()) {
            QString op, unidadBase;
            double coef = 0;
            bool sinBase = false;
            if (!numbering::IdArticuloTieneEquivalencias(a.idArticulo, a.udCompra, op, unidadBase, coef, sinBase,
                                                         base_))
                coef = 0;
            eq = t.equivalencias.emplace(a.idArticulo, std::pair{op, coef}).first;
        }
        // A coefficient of 0 would turn the count into an infinite
        // or null amount: the count stays as read.
        r.coeficiente = eq->second.second;
        r.multiplica = eq->second.first == QLatin1String("*");
    }
    t.resueltos.push_back(r);
    return qint32(t.resueltos.size() - 1);
}

// The lines in file order: each code's row in the grid (an article's count
// on its stored line wherever the grid shows it, a code without an article
// as an "INEXISTENTE" row) and each article's count of this run, summed.
void ImportadorConteos::cuentaLineas(Corrida& c, Cuenta& t) {
    const PedidoImportacion& pedido = c.pedido;
    InformeImportacion& inf = c.inf;
    std::vector<FilaGrilla>& grilla = c.grilla;
    const std::vector<LineaLeida>& lineas = c.lineas;
    const int otraCol = pedido.conteo1 ? colgrilla::Conteo2 : colgrilla::Conteo1;
    std::vector<qint32>& resolucion = t.resolucion;
    std::vector<ArticuloResuelto>& resueltos = t.resueltos;
    std::vector<Pendiente>& pendientes = t.pendientes;
    std::vector<qint32>& inexistentes = t.inexistentes;
    resolucion.assign(c.distintos.size(), kSinResolver);
    for (qsizetype i = qsizetype(grilla.size()) - 1; i >= 0; --i) {
        const FilaGrilla& f = grilla[size_t(i)];
        if (!f.value(colgrilla::Id).isEmpty())
            t.filasGuardadas[f.value(colgrilla::Articulo).trimmed().toUpper()] = i;
    }
    bool primeraLinea = true;
    int progreso = 0;
    auto filaNueva = [&]() -> FilaGrilla& {
        if (primeraLinea && grilla.size() <= 1 && !grilla.empty() && grilla.back().value(colgrilla::Articulo).isEmpty())
            grilla.back() = filaGrillaVacia();
        else
            grilla.push_back(filaGrillaVacia());
        primeraLinea = false;
        return grilla.back();
    };
    for (size_t n = 0; n < lineas.size(); ++n) {
        const LineaLeida& l = lineas[n];
        // The message loop gets its turn with the progress, every 1,024
        // lines (well under a millisecond of work): a turn per line costs
        // more than the line itself.
        if (n % 1024 == 0) {
            progreso = progreso > 100 ? 1 : progreso + 1;
            ui::port().processEvents();
            bool cancelado = false;
            c.cartel->CartelMostrar(cancelado, vb::Value(c.dl.lineaProgreso),
                                    vb::Value(QStringLiteral("Espere por Favor")),
                                    vb::Value(QString(progreso, QLatin1Char('|'))));
        }
        if (l.codigo < 0) {
            ++inf.vacias;
            continue;
        }
        qint32& estadoCodigo = resolucion[size_t(l.codigo)];
        if (estadoCodigo == kSinResolver)
            estadoCodigo = resuelveCodigo(c, t, l.codigo);
        ++inf.lineas;
        if (estadoCodigo < 0) {
            // A code without an article: one row per code (the grid shows
            // the first ones; the list beside the archive copy has all).
            ++inf.inexistentes;
            if (estadoCodigo == kInexistente) {
                estadoCodigo = kInexistenteNombrado;
                inexistentes.push_back(l.codigo);
                if (inexistentes.size() <= size_t(kInexistentesEnGrilla)) {
                    FilaGrilla& f = filaNueva();
                    f[colgrilla::Articulo] = c.buscado(l.codigo).trimmed();
                    f[colgrilla::Descripcion] = QStringLiteral("INEXISTENTE");
                }
            }
            primeraLinea = false;
            continue;
        }
        ArticuloResuelto& r = resueltos[size_t(estadoCodigo)];
        if (l.soloCodigo && !r.porBuscador) {
            --inf.lineas;
            ++inf.sinCantidad;
            continue;
        }
        double cantidad = r.porBuscador ? r.cantidadBuscador : l.cantidad;
        if (r.coeficiente != 0)
            cantidad = r.multiplica ? cantidad * r.coeficiente : cantidad / r.coeficiente;
        if (r.pendiente >= 0) {
            pendientes[size_t(r.pendiente)].cantidad += cantidad;
            continue;
        }
        const ArticuloImportado& art = t.articulos.articulo(r.articulo);
        const QString clave = art.idArticulo.toUpper();
        const qint32 numeroPendiente = t.articulosContados.numero(clave, t.clavesContadas);
        if (size_t(numeroPendiente) == pendientes.size()) {
            // An article the grid already shows as a stored line takes the count there.
            const auto guardada = t.filasGuardadas.find(clave);
            qsizetype fila = guardada == t.filasGuardadas.end() ? -1 : guardada->second;
            if (fila < 0) {
                FilaGrilla& f = filaNueva();
                f[colgrilla::Articulo] = art.idArticulo;
                f[colgrilla::Descripcion] = r.porBuscador ? art.descripcion
                                                          : QString(art.descripcion % QLatin1Char(' ') %
                                                                    art.presentacion % QLatin1Char(' ') % art.marca);
                f[colgrilla::Unidad] = art.unidad;
                // The line's stock once stored: as stored, or as read for a new line.
                f[colgrilla::Stock] = QStringLiteral("0");
                f[otraCol] = QStringLiteral("0");
                f[colgrilla::Barra] = art.codigoBarra;
                f[colgrilla::Familia] = art.idFamilia;
                f[colgrilla::Costo] = art.costo;
                fila = qsizetype(grilla.size()) - 1;
            }
            primeraLinea = false;
            pendientes.push_back(Pendiente{fila, 0, art.unidad, art.costo});
        }
        pendientes[size_t(numeroPendiente)].cantidad += cantidad;
        r.pendiente = numeroPendiente;
    }
}

// All counts go to the store in one call, and the rows show the lines as
// stored (a line the grid did not show holds the counts of earlier imports
// too). A count beyond what a sheet holds keeps the whole file out.
bool ImportadorConteos::guardaEnPlanilla(Corrida& c, Cuenta& t) {
    const std::vector<Pendiente>& pendientes = t.pendientes;
    std::vector<ConteoImportado>& conteos = t.conteos;
    conteos.reserve(pendientes.size());
    for (const Pendiente& p : pendientes) {
        const FilaGrilla& f = c.grilla[size_t(p.fila)];
        ConteoImportado ci;
        ci.planilla = c.planilla;
        ci.articulo = f[colgrilla::Articulo];
        ci.unidad = p.unidad;
        ci.costo = numeroCelda(p.costo);
        ci.conteo1 = c.pedido.conteo1;
        ci.cantidad = p.cantidad;
        conteos.push_back(std::move(ci));
    }
    // A line the sheet lacks takes the stock a line typed in the grid
    // takes, read by the sheet's own reader (of this import's depot and
    // date when no window gave one).
    std::optional<HojaStockImport> hoja;
    StockLineasNuevas lector = stock;
    if (!lector) {
        hoja.emplace(base_, c.pedido);
        lector = [&hoja](const std::vector<counts::Planilla::ArticuloDeStock>& lineas) {
            return hoja->planilla.StocksDeLineas(lineas);
        };
    }
    try {
        t.guardadas = destino_.guardaOSuma(conteos, lector);
    } catch (const ConteoFueraDeRango& e) {
        // The article and the lines that brought its count there.
        std::vector<int> suyas;
        for (size_t n = 0; n < c.lineas.size(); ++n) {
            const qint32 codigo = c.lineas[n].codigo;
            if (codigo >= 0 && t.resolucion[size_t(codigo)] >= 0 &&
                t.resueltos[size_t(t.resolucion[size_t(codigo)])].pendiente == qint32(e.indice))
                suyas.push_back(int(n + 1));
        }
        deshace(c, mensajeFueraDeRango(e, conteos[e.indice].articulo, suyas));
        return false;
    }
    c.inf.articulos = int(pendientes.size());
    for (size_t i = 0; i < pendientes.size() && i < t.guardadas.size(); ++i) {
        FilaGrilla& f = c.grilla[size_t(pendientes[i].fila)];
        const LineaGuardada& g = t.guardadas[i];
        f[colgrilla::Id] = QString::number(g.id);
        f[colgrilla::Stock] = t.numeros.texto(g.stock);
        f[colgrilla::Conteo1] = t.numeros.texto(g.conteo1);
        f[colgrilla::Conteo2] = t.numeros.texto(g.conteo2);
        f[colgrilla::Diferencia] = t.numeros.diferencia(g.diferencia);
    }
    return true;
}

// The file is recorded as imported with its counts, the codes without an
// article with it; its copies get their names now and are written after
// the commit.
void ImportadorConteos::registraArchivo(Corrida& c, Cuenta& t) {
    InformeImportacion& inf = c.inf;
    // What the lines and their lookups took is no longer needed: a file
    // of a million codes leaves room for the list of those without an
    // article, which is recorded with the counts.
    std::vector<LineaLeida>().swap(c.lineas);
    std::vector<qint32>().swap(t.primera);
    std::vector<qint32>().swap(t.segunda);
    std::vector<qint32>().swap(t.resolucion);
    // The codes without an article, named as the file holds them: the
    // first ones in the message, all in the record.
    const std::vector<qint32>& inexistentes = t.inexistentes;
    inf.distintosInexistentes = int(inexistentes.size());
    for (size_t i = 0; i < inexistentes.size() && i < size_t(kInexistentesEnMensaje); ++i)
        inf.codigosInexistentes << c.nombre(inexistentes[i]);
    QString lista;
    {
        qsizetype largo = 0;
        for (const qint32 n : inexistentes)
            largo += c.nombre(n).size() + 2;
        lista.reserve(largo);
        for (const qint32 n : inexistentes)
            lista += c.nombre(n) % QStringLiteral("\r\n");
    }
    c.distintos.libera();
    std::vector<qint32>().swap(t.inexistentes);
    c.registro.testigo =
        QFileInfo(rutaTestigo(carpetaTestigo(carpetaDatos, c.planilla), c.dl.etiquetaTestigo, reloj())).fileName();
    registraImportado(base_.gCnn, c.registro, lista);
    c.registro.inexistentes = lista.toUtf8();
    lista = QString();
}

// A failure before the commit: the transaction is rolled back and the grid
// put back. Nothing was written to disk before the commit: the file and its
// earlier copies stay as they are.
void ImportadorConteos::deshace(Corrida& c, const QString& motivo) {
    deshaceSinAviso(c);
    avisoImport(QStringLiteral("La importación no se completó: la planilla y el archivo quedaron como estaban.\r\n") +
                    motivo,
                ui::Icon::Critical);
}

void ImportadorConteos::deshaceSinAviso(Corrida& c) {
    if (c.unidad)
        c.unidad->deshace();
    c.grilla = c.grillaAntes;
    c.cartel->CartelCerrar();
    InformeImportacion& inf = c.inf;
    inf.resultado = InformeImportacion::Fallido;
    inf.copiaTestigo.clear();
    inf.codigosInexistentes.clear();
    inf.distintosInexistentes = 0;
}

// The sheet cannot take counts as stored: nothing is done.
void ImportadorConteos::rechazaPlanilla(Corrida& c, const QString& motivo) {
    if (c.unidad)
        c.unidad->deshace();
    c.cartel->CartelCerrar();
    avisoImport(motivo + QString::fromUtf8(kNadaImportado), ui::Icon::Exclamation);
    c.inf.resultado = InformeImportacion::Rechazado;
    c.inf.planillaCerrada = true;
}

// After the commit the import is done whatever follows: a copy that cannot
// be written, or a failure of the database, keeps the file and is told, and
// the next attempt finishes it.
void ImportadorConteos::terminaImportacion(Corrida& c) {
    InformeImportacion& inf = c.inf;
    c.cartel->CartelCerrar();
    inf.resultado = InformeImportacion::Importado;
    QString falla;
    QStringList faltan;
    try {
        if (alPasar)
            alPasar(EtapaImportacion::DespuesDeConfirmar);
        inf.originalBorrado = terminaArchivo(c.registro, inf.ruta, inf, faltan);
    } catch (const core::VbError& e) {
        inf.originalBorrado = false;
        falla = e.description();
    }
    QString fin = mensajeFinal(inf);
    if (!inf.originalBorrado)
        fin += QStringLiteral("\r\n") + avisoSinTerminar(inf.ruta, c.planilla, faltan, falla);
    avisoImport(fin, inf.originalBorrado ? ui::Icon::Information : ui::Icon::Exclamation);
}

bool ImportadorConteos::terminaArchivo(const Registro& r, const QString& ruta, InformeImportacion& inf,
                                       QStringList& faltan) {
    // Each copy appears complete or not at all and is written again when
    // missing; the file read goes only once every one of them is there, so
    // a copy that cannot be written now is written by the next attempt.
    const QString procesado = QDir(QFileInfo(ruta).path()).filePath(r.procesado);
    if (copiaVerificada(ruta, procesado))
        inf.copiaProcesada = procesado;
    else
        faltan << QStringLiteral("la copia ") + QDir::toNativeSeparators(procesado);
    if (alPasar)
        alPasar(EtapaImportacion::TrasCopiaProcesada);
    const QString carpeta = carpetaTestigo(carpetaDatos, r.planilla);
    inf.copiaTestigo = GuardaTestigo(ruta, carpetaDatos, r.planilla, r.testigo);
    if (inf.copiaTestigo.isEmpty())
        faltan << QStringLiteral("la copia en el archivo de la planilla (") + QDir::toNativeSeparators(carpeta) +
                      QLatin1Char(')');
    if (!r.inexistentes.isEmpty()) {
        const QString lista = QDir(carpeta).filePath(nombreListaInexistentes(r.testigo));
        // An earlier version kept the codes without the last line's end.
        const bool completa = r.inexistentes.endsWith("\r\n");
        if (escribeBytes(lista, completa ? r.inexistentes : r.inexistentes + "\r\n"))
            inf.listaInexistentes = lista;
        else
            faltan << QStringLiteral("la lista de códigos sin artículo ") + QDir::toNativeSeparators(lista);
    }
    if (alPasar)
        alPasar(EtapaImportacion::TrasCopiaTestigo);
    if (!faltan.isEmpty())
        return false;
    if (!QFile::remove(ruta) && QFileInfo::exists(ruta))
        return false;
    marcaTerminado(base_.gCnn, r);
    return true;
}

} // namespace exchange
