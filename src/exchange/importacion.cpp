#include "exchange/importacion.h"

#include "app/archivos.h"
#include "app/display.h"
#include "app/fechas.h"
#include "app/settings.h"
#include "app/texto.h"
#include "counts/planilla.h"
#include "counts/sentencias.h"
#include "platform/ado/command.h"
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
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringBuilder>

#include <bit>
#include <memory>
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

// A code in its stored form, ready to stand between apostrophes.
QString codigoSql(const QString& codigo, int ancho) {
    QString c = vexalon2::Utiles().CompletaCodigo(codigo, ancho);
    return c.replace(QLatin1String("'"), QLatin1String("''"));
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

// One article per code, looked up once per run. The codes of a whole file
// are read in batches of one statement per few hundred codes (the reader's
// own select list and matching rules), since a file carries up to hundreds of
// thousands of distinct codes; a code outside those batches is looked up with
// the reader's single-code statement.
class CacheArticulos {
public:
    CacheArticulos(db::DB_Dll& base, LectorColector lector, const QString& deposito)
        : base_(base), lector_(lector), deposito_(deposito) {}

    std::optional<ArticuloImportado> busca(const QString& codigo) {
        const auto it = cache_.find(codigo);
        if (it != cache_.end())
            return it->second;
        QString sql = sentenciaArticuloImport(lector_, codigo, deposito_);
        ado::Recordset rs;
        base_.AbrirRecordset(sql, rs);
        if (rs.State() != ado::adStateOpen)
            throw core::VbError(core::hresult(0x80004005), QStringLiteral("No se pudo buscar el artículo ") + codigo);
        std::optional<ArticuloImportado> a;
        if (!rs.Eof())
            a = articulo(rs, camposArticulo(rs));
        base_.CierraRecordset(rs);
        cache_.emplace(codigo, a);
        return a;
    }

    // The article of a code, looked up as busca does, where the cache holds
    // it (it stays there while the cache lives); null for none.
    const ArticuloImportado* entrada(const QString& codigo) {
        auto it = cache_.find(codigo);
        if (it == cache_.end()) {
            busca(codigo);
            it = cache_.find(codigo);
        }
        return it->second ? &*it->second : nullptr;
    }

    // Reads the articles of many codes at once; every code asked is cached,
    // found or not.
    // More codes than one batch holds are matched in one pass over the
    // articles instead (one statement, no long code lists to send).
    // `entradas`, when given, receives each code's cache entry, in the
    // order of `codigos` (entries stay where they are while the cache lives).
    using Entrada = const std::optional<ArticuloImportado>*;
    void precarga(const std::vector<QString>& codigos, std::vector<Entrada>* entradas = nullptr) {
        constexpr size_t lote = 4000;
        if (codigos.size() > lote) {
            precargaLote(codigos, true, entradas);
            return;
        }
        precargaLote(codigos, false, entradas);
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

    void precargaLote(const std::vector<QString>& codigos, bool todos, std::vector<Entrada>* entradas) {
        // Stored form -> the cache entries of the codes as read (nearly
        // always one: its own).
        struct Destinos {
            std::optional<ArticuloImportado>* primero = nullptr;
            std::vector<std::optional<ArticuloImportado>*> otros;
        };
        IndiceCodigos porClave;
        std::vector<QString> claves;
        std::vector<Destinos> destinos;
        destinos.reserve(codigos.size());
        cache_.reserve(cache_.size() + codigos.size());
        QStringList lista;
        for (const QString& c : codigos) {
            const auto [entrada, nueva] = cache_.try_emplace(c, std::nullopt);
            if (entradas)
                entradas->push_back(&entrada->second);
            if (!nueva)
                continue;
            const QString guardado = vexalon2::Utiles().CompletaCodigo(c, 25);
            const qint32 k = porClave.numero(claveCodigoImport(guardado), claves);
            if (size_t(k) == destinos.size())
                destinos.emplace_back();
            Destinos& v = destinos[size_t(k)];
            if (!v.primero) {
                v.primero = &entrada->second;
                if (!todos)
                    lista << db::quoteText(guardado);
            } else {
                v.otros.push_back(&entrada->second);
            }
        }
        if (destinos.empty())
            return;
        const bool general = lector_ == LectorColector::General;
        const bool conVacio =
            general || lector_ == LectorColector::UnitechBasico || lector_ == LectorColector::Sos;
        const QString deposito = vexalon2::Utiles().CompletaCodigo(deposito_, 4);
        const QString en = QStringLiteral(" IN (") + lista.join(QLatin1Char(',')) + QStringLiteral(")");
        const QString condDeposito = QStringLiteral("(deposito=") + db::quoteText(deposito) +
                                     (conVacio ? QStringLiteral(" OR DEPOSITO IS NULL or DEPOSITO = '')")
                                               : QStringLiteral(" OR DEPOSITO IS NULL)"));
        QString cabeza = sentenciaArticuloImport(lector_, QString(), QString());
        cabeza = cabeza.left(cabeza.indexOf(QLatin1String(" Where ")));
        // The stock and the sheet's empty columns of the reader's query are
        // not read here; left out, a hundred thousand rows take a third less.
        static const QRegularExpression sinUsar(
            QStringLiteral("round\\(convert\\(money,Stock\\),3\\) as Stock,\\s*'' as Conteo1, '' as Conteo2, '' as "
                           "Diferencia, '' AS ID,"));
        cabeza.remove(sinUsar);
        cabeza.replace(QLatin1String(" FROM STK_MA_ARTICULOS "),
                       QLatin1String(", DEPOSITO AS DEPOSITOCARGA, STK_MA_ARTICULOS.IDARTICULO AS IDCARGA FROM "
                                     "STK_MA_ARTICULOS "));
        QString donde;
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
        if (todos) {
            // The depot restricts every match of these readers; the others
            // take a main barcode whatever its depot.
            const bool depositoSiempre = lector_ != LectorColector::Symbol && lector_ != LectorColector::UnitechBasico;
            donde = depositoSiempre ? condDeposito : QString();
        }
        QString sql = donde.isEmpty() ? cabeza : cabeza + QStringLiteral(" Where ") + donde;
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
            const QString barra = claveCodigoImport(campoImport(rs, campos.barra));
            const QString dun = campos.dun < 0 ? QString() : claveCodigoImport(campoImport(rs, campos.dun));
            const bool conId = general || lector_ == LectorColector::Sos;
            const QString id = conId ? claveCodigoImport(campoImport(rs, campoId)) : QString();
            std::optional<ArticuloImportado> a;
            auto asigna = [&](const QString& clave) {
                if (clave.isEmpty())
                    return;
                const qint32 k = porClave.busca(clave, claves);
                if (k < 0)
                    return;
                const Destinos& d = destinos[size_t(k)];
                if (!a)
                    a = articulo(rs, campos);
                if (!*d.primero)
                    *d.primero = a;
                for (std::optional<ArticuloImportado>* destino : d.otros)
                    if (!*destino)
                        *destino = a;
            };
            if (lector_ == LectorColector::Sos) {
                if (depositoBien)
                    asigna(id);
            } else if (general || lector_ == LectorColector::Unitech) {
                if (depositoBien) {
                    asigna(barra);
                    asigna(dun);
                    if (general)
                        asigna(id);
                }
            } else if (lector_ == LectorColector::PSion) {
                if (depositoBien)
                    asigna(barra);
            } else {
                asigna(barra);
                if (depositoBien)
                    asigna(dun);
            }
            rs.MoveNext();
        }
        base_.CierraRecordset(rs);
    }

    db::DB_Dll& base_;
    LectorColector lector_;
    QString deposito_;
    MapaTextos<std::optional<ArticuloImportado>> cache_;
    std::unordered_map<qint64, QString> textosImporte_;
};

// The sheet store that reads the stock of an import run without a window:
// its own empty grid, the header's depot and no shared depot.
struct HojaStockImport {
    ctl::FlexGrid grilla;
    counts::Planilla planilla;
    explicit HojaStockImport(db::DB_Dll& base) : planilla(grilla, base) {}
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

struct Pendiente;

// What one distinct code of the file came to.
struct Resolucion {
    bool lista = false;
    QString codigo;                          // as looked up last
    const ArticuloImportado* art = nullptr;  // in the article cache, or `delBuscador`
    std::unique_ptr<ArticuloImportado> delBuscador;   // apart: a file holds many codes
    bool porBuscador = false;
    double cantidadBuscador = 0;
    double coeficiente = 0;                  // box code: the unit conversion (0: none)
    bool multiplica = false;
    qint32 pendiente = -1;                   // the article's count of this run (its number)
    bool inexistenteListado = false;         // named among the unknown codes
};

struct Pendiente {
    qsizetype fila = 0;
    double cantidad = 0;
    double stock = 0;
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

} // namespace

// A file recorded as imported into a sheet.
struct ImportadorConteos::Registro {
    qint32 planilla = 0;
    QString archivo;        // the file's name, without folders
    QString huella;         // SHA-256 of its bytes, in hex
    QString procesado;      // the "_Procesado" copy's name, beside the file
    QString testigo;        // the archive copy's name, in the sheet's archive folder
    QStringList inexistentes;
};

namespace {

std::optional<ImportadorConteos::Registro> registroImportado(ado::Connection& cn, const QString& archivo,
                                                             const QString& huella) {
    ado::Command cmd;
    cmd.setActiveConnection(cn);
    cmd.setCommandText(QStringLiteral("SELECT IDINVENTARIO, PROCESADO, TESTIGO, INEXISTENTES FROM PL_CONTARIOS_ARCHIVOS "
                                      "WHERE HUELLA = ? AND ARCHIVO = ? ORDER BY ID"));
    ado::Recordset rs = cmd.Execute(nullptr, {vb::Value(huella), vb::Value(archivo)});
    if (rs.State() != ado::adStateOpen || rs.Eof())
        return std::nullopt;
    const auto texto = [&](int i) {
        const vb::Value v = rs.Fields(i).Value();
        return v.isNull() ? QString() : v.text();
    };
    ImportadorConteos::Registro r;
    r.planilla = qint32(rs.Fields(0).Value().toDouble());
    r.archivo = archivo;
    r.huella = huella;
    r.procesado = texto(1);
    r.testigo = texto(2);
    r.inexistentes = texto(3).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    rs.Close();
    return r;
}

void registraImportado(ado::Connection& cn, const ImportadorConteos::Registro& r) {
    ado::Command cmd;
    cmd.setActiveConnection(cn);
    cmd.setCommandText(QStringLiteral("INSERT INTO PL_CONTARIOS_ARCHIVOS (IDINVENTARIO, ARCHIVO, HUELLA, PROCESADO, TESTIGO, "
                                      "INEXISTENTES) VALUES (?, ?, ?, ?, ?, ?)"));
    cmd.Execute(nullptr,
                {vb::Value(r.planilla), vb::Value(r.archivo), vb::Value(r.huella), vb::Value(r.procesado),
                 vb::Value(r.testigo), vb::Value(r.inexistentes.join(QStringLiteral("\r\n")))},
                ado::adExecuteNoRecords);
}

} // namespace

FilaGrilla filaGrillaVacia() {
    return FilaGrilla(colgrilla::Cantidad);
}

double stockDeLaPlanilla(counts::Planilla& planilla, const QString& deposito, const QString& articulo,
                         const QString& unidad, const QString& fecha) {
    double saldo = 0;
    if (fecha.isEmpty()) {
        planilla.ControlStock(deposito, articulo, unidad, saldo);
    } else {
        QString dep = deposito, art = articulo;
        planilla.ControlStockAFecha(dep, art, unidad, fecha, saldo);
    }
    return saldo;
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

namespace {

// The select list and join of the Unitech, Unitech basic and s.o.s readers'
// article query, up to its condition.
QString cabezaArticuloImport(bool inner) {
    return QStringLiteral("SELECT rtrim(ltrim(IdArticulo)) as IdArticulo ,STK_MA_ARTICULOS.Descripcion as Descripción,"
                   "IdUnidad as Unidad, round(convert(money,Stock),3) as Stock, '' as Conteo1, '' as Conteo2, '' as "
                   "Diferencia, '' AS ID, Codigobarradun,ud_cpra, PRESENTACION, V_TA_TIPOARTICULO.DESCRIPCION AS "
                   "MARCA, codigobarra, IdFamilia, Costo FROM STK_MA_ARTICULOS ") +
           (inner ? QStringLiteral("INNER") : QStringLiteral("LEFT OUTER")) +
           QStringLiteral(" JOIN V_TA_TIPOARTICULO ON STK_MA_ARTICULOS.IDTIPO = V_TA_TIPOARTICULO.IDTIPO Where ");
}

} // namespace

QString sentenciaArticuloImport(LectorColector l, const QString& codigo, const QString& deposito) {
    const QString c = codigoSql(codigo, 25);
    const QString d = codigoSql(deposito, 4);
    switch (l) {
    case LectorColector::Symbol:
        return QStringLiteral(
                   "SELECT IdArticulo ,STK_MA_ARTICULOS.Descripcion as Descripcion,IdUnidad as Unidad, "
                   "round(convert(money,Stock),3) as Stock, '' as Conteo1, '' as Conteo2, '' as Diferencia, '' AS ID, "
                   "Codigobarradun,ud_cpra, PRESENTACION, V_TA_TIPOARTICULO.DESCRIPCION AS MARCA, codigobarra, "
                   "IdFamilia, costo FROM STK_MA_ARTICULOS INNER JOIN V_TA_TIPOARTICULO ON STK_MA_ARTICULOS.IDTIPO = "
                   "V_TA_TIPOARTICULO.IDTIPO Where codigobarra='") +
               c + QStringLiteral("' or codigobarradun ='") + c + QStringLiteral("' and (deposito='") + d +
               QStringLiteral("' OR DEPOSITO IS NULL)");
    case LectorColector::PSion:
        return QStringLiteral(
                   "SELECT rtrim(ltrim(IdArticulo)) as IdArticulo ,STK_MA_ARTICULOS.Descripcion as Descripción,"
                   "IdUnidad as Unidad, round(convert(money,Stock),3) as Stock, '' as Conteo1, '' as Conteo2, '' as "
                   "Diferencia, '' AS ID, Codigobarradun,ud_cpra, PRESENTACION, V_TA_TIPOARTICULO.DESCRIPCION AS MARCA "
                   ",codigobarra, IdFamilia, Costo FROM STK_MA_ARTICULOS INNER JOIN V_TA_TIPOARTICULO ON "
                   "STK_MA_ARTICULOS.IDTIPO = V_TA_TIPOARTICULO.IDTIPO Where codigobarra='") +
               c + QStringLiteral("' and (deposito='") + d + QStringLiteral("' OR DEPOSITO IS NULL)");
    case LectorColector::UnitechBasico:
        return cabezaArticuloImport(false) + QStringLiteral("codigobarra='") +
               c + QStringLiteral("' or codigobarradun ='") + c + QStringLiteral("' and (deposito='") + d +
               QStringLiteral("' OR DEPOSITO IS NULL or DEPOSITO = '')");
    case LectorColector::General:
        return QStringLiteral(
                   "SELECT rtrim(ltrim(IdArticulo)) as IdArticulo ,STK_MA_ARTICULOS.Descripcion as Descripción,"
                   "IdUnidad as Unidad, round(convert(money,Stock),3) as Stock, ") +
               QStringLiteral(" '' as Conteo1, '' as Conteo2, '' as Diferencia, '' AS ID, Codigobarradun,ud_cpra, "
                              "PRESENTACION, V_TA_TIPOARTICULO.DESCRIPCION AS MARCA, codigobarra, IdFamilia, Costo ") +
               QStringLiteral(" FROM STK_MA_ARTICULOS LEFT OUTER JOIN V_TA_TIPOARTICULO ON STK_MA_ARTICULOS.IDTIPO = "
                              "V_TA_TIPOARTICULO.IDTIPO Where (codigobarra='") +
               c + QStringLiteral("' or codigobarradun ='") + c + QStringLiteral("' or STK_MA_ARTICULOS.IDARTICULO ='") +
               c + QStringLiteral("') and (deposito='") + d + QStringLiteral("' OR DEPOSITO IS NULL or DEPOSITO = '')");
    case LectorColector::Sos:
        return cabezaArticuloImport(false) + QStringLiteral("(STK_MA_ARTICULOS.IDARTICULO ='") +
               c + QStringLiteral("') and (deposito='") + d + QStringLiteral("' OR DEPOSITO IS NULL or DEPOSITO = '')");
    case LectorColector::Unitech:
        // Both barcode kinds are restricted to the depot: the comparisons
        // are grouped before the AND.
        return cabezaArticuloImport(true) + QStringLiteral("(codigobarra='") +
               c + QStringLiteral("' or codigobarradun ='") + c + QStringLiteral("') and (deposito='") + d +
               QStringLiteral("' OR DEPOSITO IS NULL)");
    }
    return {};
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
    QStringList texto;
    texto.reserve(qsizetype(invalidas.size()) + 3);
    texto << QStringLiteral("Archivo: ") + QDir::toNativeSeparators(archivo)
          << QStringLiteral("Planilla: %1").arg(planilla)
          << QStringLiteral("Líneas que no se pueden leer: %1").arg(invalidas.size());
    for (const auto& [numero, motivo] : invalidas)
        texto << QStringLiteral("Línea %1: %2").arg(numero).arg(motivo);
    try {
        vb::writeTextLines(ruta, texto);
    } catch (const core::VbError&) {
        return {};
    }
    return ruta;
}

ImportadorConteos::ImportadorConteos(CountSink& destino, db::DB_Dll& base) : destino_(destino), base_(base) {
    stock = [this, hoja = std::shared_ptr<HojaStockImport>()](const QString& deposito, const QString& articulo,
                                                               const QString& unidad, const QString& fecha) mutable {
        if (!hoja)
            hoja = std::make_shared<HojaStockImport>(base_);
        return stockDeLaPlanilla(hoja->planilla, deposito, articulo, unidad, fecha);
    };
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
    ahora = [] { return app::FechaServidor().toDateTime(); };
    reloj = [] { return QDateTime::currentDateTime(); };
    carpetaDatos = vexalon2::carpetaDatos();
}

InformeImportacion ImportadorConteos::importa(const PedidoImportacion& pedido, std::vector<FilaGrilla>& grilla) {
    InformeImportacion inf;
    if (gImportando) {
        avisoImport(QStringLiteral("Ya hay una importación en curso."), ui::Icon::Information);
        inf.resultado = InformeImportacion::Rechazado;
        return inf;
    }
    MarcaImportando marca;
    const DatosLector& dl = datosLector(pedido.lector);
    const auto planilla = numeroPlanilla(pedido.planilla);
    if (!planilla) {
        avisoImport(QStringLiteral("El número de planilla \"%1\" no es válido.").arg(pedido.planilla.trimmed()),
                    ui::Icon::Exclamation);
        inf.resultado = InformeImportacion::Rechazado;
        return inf;
    }
    FormatoImportacion formato;
    if (pedido.lector == LectorColector::General)
        formato = formatoImportacion(app::Cfg(QStringLiteral("ImportaMov")));

    ui::FileRequest req;
    req.filter = QStringLiteral("Archivos de Texto|*.TXT");
    req.fileName = dl.nombreDefecto;
    req.folder = app::carpetaDialogoArchivos();
    inf.ruta = ui::port().openFile(req);
    if (inf.ruta.isEmpty())
        return inf;
    app::recuerdaCarpetaDialogoArchivos(inf.ruta);
    inf.copiaProcesada = rutaProcesado(inf.ruta, *planilla, dl.quitarDelNombre);
    auto rechazo = [&](const QString& hoja) {
        avisoImport(QStringLiteral("El archivo seleccionado ya se encuentra procesado en la planilla ") + hoja,
                    ui::Icon::Information);
        inf.resultado = InformeImportacion::Rechazado;
        return inf;
    };
    if (const auto hoja = planillaProcesada(inf.ruta))
        return rechazo(*hoja);

    QFile archivo(inf.ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        avisoImport(QStringLiteral("No se pudo leer el archivo ") + inf.ruta, ui::Icon::Critical);
        inf.resultado = InformeImportacion::Fallido;
        return inf;
    }
    // The file is read a piece at a time, never held whole: a collector
    // file may be of any size.
    HuellaSha256 suma;
    const bool sumado = suma.addData(&archivo);
    const QByteArray digesto = suma.result();
    if (!sumado || digesto.isEmpty()) {
        avisoImport(QStringLiteral("No se pudo leer el archivo ") + inf.ruta, ui::Icon::Critical);
        inf.resultado = InformeImportacion::Fallido;
        return inf;
    }
    const qint64 tamano = archivo.size();
    Registro registro;
    registro.planilla = *planilla;
    registro.archivo = QFileInfo(inf.ruta).fileName().left(255);
    registro.huella = QString::fromLatin1(digesto.toHex());
    registro.procesado = QFileInfo(inf.copiaProcesada).fileName().left(255);
    // A file recorded as imported: its counts are stored. What an import cut
    // short after its commit left undone (copies, deletion) is done now.
    try {
        if (const auto previo = registroImportado(base_.gCnn, registro.archivo, registro.huella)) {
            inf.copiaProcesada.clear();
            try {
                inf.originalBorrado = terminaArchivo(*previo, inf.ruta, inf);
            } catch (const core::VbError&) {
                inf.originalBorrado = false;
            }
            return rechazo(QString::number(previo->planilla));
        }
    } catch (const core::VbError& e) {
        avisoImport(QStringLiteral("No se pudo consultar si el archivo ya fue importado: la planilla y el archivo "
                                   "quedaron como estaban.\r\n") +
                        e.description(),
                    ui::Icon::Critical);
        inf.resultado = InformeImportacion::Fallido;
        return inf;
    }
    // A file whose processed copy beside it holds the same bytes was imported
    // already (its deletion failed after the counts were stored).
    if (mismosBytesArchivo(inf.ruta, inf.copiaProcesada))
        return rechazo(QString::number(*planilla));

    // Split every line first: a file with lines that cannot be counted is
    // not imported at all.
    // Each distinct code is kept once; a line keeps its code's index and its
    // quantity (a file may hold a million lines over a few thousand codes).
    std::vector<QString> distintos;
    std::vector<LineaLeida> lineas;
    {
        if (alPasar)
            alPasar(EtapaImportacion::TrasHuella);
        if (!archivo.seek(0)) {
            avisoImport(QStringLiteral("No se pudo leer el archivo ") + inf.ruta, ui::Icon::Critical);
            inf.resultado = InformeImportacion::Fallido;
            return inf;
        }
        // The lines are read from the file itself, summed again as they are
        // read: what is counted is what was recorded as imported.
        LectorLineasConteo lector(archivo);
        HuellaSha256 leido;
        lector.sumaEn(&leido);
        IndiceCodigos indice;
        // A count file's lines are some twenty characters long (a file of
        // a few huge lines reserves no more than a few million).
        lineas.reserve(size_t(std::min<qint64>(tamano / 16 + 1, qint64(1) << 22)));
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
            LineaConteo l;
            // Whatever a line holds, it ends as a line read or a line listed:
            // nothing it raises leaves the import.
            try {
                if (larga) {
                    l.estado = LineaConteo::LineaLarga;
                } else {
                    switch (pedido.lector) {
                    case LectorColector::Symbol: l = separaSymbol(linea); break;
                    case LectorColector::PSion: l = separaPSion(linea); break;
                    case LectorColector::UnitechBasico: l = separaUnitechBasico(linea); break;
                    case LectorColector::General: l = separaGeneral(linea, formato); break;
                    case LectorColector::Sos: l = separaSos(linea); break;
                    case LectorColector::Unitech: l = separaUnitech(linea); break;
                    }
                }
                if (l.estado == LineaConteo::Valida)
                    leida.cantidad = numeroDeCantidad(l.cantidad);
            } catch (const core::VbError& e) {
                l.estado = LineaConteo::Ilegible;
                l.cantidad = e.description();
            } catch (const std::exception& e) {
                l.estado = LineaConteo::Ilegible;
                l.cantidad = QString::fromLocal8Bit(e.what());
            }
            if (l.estado == LineaConteo::Vacia) {
                lineas.push_back(leida);
                continue;
            }
            if (l.estado != LineaConteo::Valida && l.estado != LineaConteo::SoloCodigo) {
                inf.invalidas.emplace_back(numero, motivoLinea(l));
                continue;
            }
            leida.codigo = indice.numero(l.codigo, distintos);
            leida.soloCodigo = l.estado == LineaConteo::SoloCodigo;
            if (!leida.soloCodigo && !l.positiva())
                leida.cantidad = -leida.cantidad;
            lineas.push_back(leida);
        }
        const QByteArray digestoLeido = leido.result();
        if (lector.fallo() || digestoLeido.isEmpty()) {
            avisoImport(QStringLiteral("No se pudo leer el archivo ") + inf.ruta, ui::Icon::Critical);
            inf.resultado = InformeImportacion::Fallido;
            return inf;
        }
        archivo.close();
        if (QString::fromLatin1(digestoLeido.toHex()) != registro.huella) {
            avisoImport(QStringLiteral("El archivo ") + QDir::toNativeSeparators(inf.ruta) +
                            QStringLiteral(" cambió mientras se leía: no se importó nada. Espere a que el colector "
                                           "termine de escribirlo y vuelva a importarlo."),
                        ui::Icon::Exclamation);
            inf.resultado = InformeImportacion::Fallido;
            return inf;
        }
    }
    if (!inf.invalidas.empty()) {
        inf.listaInvalidas = guardaLineasInvalidas(carpetaDatos, *planilla, dl.etiquetaTestigo, inf.ruta, inf.invalidas,
                                                   QDateTime::currentDateTime());
        avisoImport(mensajeLineasInvalidas(inf.invalidas, inf.listaInvalidas), ui::Icon::Exclamation);
        inf.resultado = InformeImportacion::LineasInvalidas;
        return inf;
    }

    const std::vector<FilaGrilla> grillaAntes = grilla;
    // The readers of barcodes that a collector may send without their
    // leading zeros look a code up again zero-filled to 14.
    const bool segundaBusqueda = pedido.lector == LectorColector::UnitechBasico ||
                                 pedido.lector == LectorColector::General || pedido.lector == LectorColector::Unitech;
    const bool conStock = vb::Val(pedido.stockDesde.trimmed()) + vb::Val(pedido.stockHasta.trimmed()) != 0;
    const int otraCol = pedido.conteo1 ? colgrilla::Conteo2 : colgrilla::Conteo1;
    app::Dll_Display& cartel = app::gCartel();
    cartel.CartelInicio(dl.tituloProgreso, false);
    bool transaccion = false;
    auto deshace = [&](const QString& motivo) {
        if (transaccion) {
            try {
                base_.gCnn.RollbackTrans();
            } catch (const core::VbError&) {
            }
        }
        // Nothing was written to disk before the commit: the file and its
        // earlier copies stay as they are.
        grilla = grillaAntes;
        cartel.CartelCerrar();
        avisoImport(QStringLiteral("La importación no se completó: la planilla y el archivo quedaron como estaban.\r\n") +
                        motivo,
                    ui::Icon::Critical);
        inf.resultado = InformeImportacion::Fallido;
        inf.copiaTestigo.clear();
        inf.codigosInexistentes.clear();
        return inf;
    };
    // The sheet cannot take counts as stored: nothing is done.
    auto rechazaPlanilla = [&](const QString& motivo) {
        try {
            base_.gCnn.RollbackTrans();
        } catch (const core::VbError&) {
        }
        cartel.CartelCerrar();
        avisoImport(motivo + QStringLiteral("\r\nNo se importó nada: el archivo quedó como estaba."), ui::Icon::Exclamation);
        inf.resultado = InformeImportacion::Rechazado;
        inf.planillaCerrada = true;
        return inf;
    };

    try {
        base_.gCnn.BeginTrans();
        transaccion = true;
        // The sheet's state as stored, locked until the commit: another
        // workstation may have closed, merged or deleted it since the window
        // read it.
        const counts::EstadoEscritura estado = counts::estadoParaEscribir(base_.gCnn, *planilla);
        if (estado.existe && !estado.abierta)
            return rechazaPlanilla(estado.motivo);
        if (!estado.existe) {
            if (!pedido.planillaNueva)
                return rechazaPlanilla(counts::motivoPlanillaNoEditable(*planilla, estado));
            // A new sheet's header is stored with its first counts.
            const auto fecha = db::readDateText(pedido.fecha.trimmed());
            if (!fecha)
                return rechazaPlanilla(QStringLiteral("La fecha de la planilla \"%1\" no es válida.").arg(pedido.fecha.trimmed()));
            base_.gCnn.Execute(counts::sqlEncabezado(QStringLiteral("V"), *planilla,
                                                     fecha->date().toString(QStringLiteral("yyyyMMdd")), pedido.deposito,
                                                     pedido.observaciones, false),
                               nullptr, ado::adExecuteNoRecords);
        }
        CacheArticulos articulos(base_, pedido.lector, pedido.deposito);
        const QDateTime hoy = ahora();
        const bool esHoy = pedido.fecha.trimmed() == hoy.toString(QStringLiteral("dd/MM/yyyy"));
        std::unordered_map<QString, double> stocks;
        TextosNumeroImport numeros;
        std::unordered_map<QString, std::pair<QString, double>> equivalencias;
        // Each article's count of this run, in the order first counted;
        // the article's code (as the server compares it) gives its number.
        IndiceCodigos articulosContados;
        std::vector<QString> clavesContadas;
        std::vector<Pendiente> pendientes;
        pendientes.reserve(distintos.size());
        std::unordered_map<QString, qsizetype> filasGuardadas;   // stored lines the grid shows, by article
        for (qsizetype i = qsizetype(grilla.size()) - 1; i >= 0; --i) {
            const FilaGrilla& f = grilla[size_t(i)];
            if (!f.value(colgrilla::Id).isEmpty())
                filasGuardadas[f.value(colgrilla::Articulo).trimmed().toUpper()] = i;
        }
        bool primera = true;
        int progreso = 0;
        auto filaNueva = [&]() -> FilaGrilla& {
            if (primera && grilla.size() <= 1 && !grilla.empty() && grilla.back().value(colgrilla::Articulo).isEmpty())
                grilla.back() = filaGrillaVacia();
            else
                grilla.push_back(filaGrillaVacia());
            primera = false;
            return grilla.back();
        };
        // Each distinct code's article as its first lookup found it.
        std::vector<CacheArticulos::Entrada> primeras;
        primeras.reserve(distintos.size());
        {
            // The articles of every code of the file, and of the zero-filled
            // codes of the second lookup, read in batches.
            const std::vector<QString>& codigos = distintos;
            articulos.precarga(codigos, &primeras);
            if (segundaBusqueda) {
                // Only the codes found under neither form are looked up
                // again; a zero-filled code that is itself a code of the
                // file was read with them.
                ConjuntoTextos vistos;
                std::vector<QString> segundos;
                for (const QString& c : codigos) {
                    if (*primeras[size_t(&c - codigos.data())])
                        continue;
                    if (vistos.empty())
                        vistos.insert(codigos.begin(), codigos.end());
                    const QString relleno = codigoRelleno14(c, pedido.lector == LectorColector::General);
                    if (vistos.insert(relleno).second)
                        segundos.push_back(relleno);
                }
                articulos.precarga(segundos);
            }
        }
        std::vector<Resolucion> resueltos(distintos.size());
        for (size_t n = 0; n < lineas.size(); ++n) {
            const LineaLeida& l = lineas[n];
            progreso = progreso > 100 ? 1 : progreso + 1;
            // The message loop gets its turn with the progress, every 64
            // lines: a turn per line costs more than the line itself.
            if (n % 64 == 0) {
                ui::port().processEvents();
                bool cancelado = false;
                cartel.CartelMostrar(cancelado, vb::Value(dl.lineaProgreso), vb::Value(QStringLiteral("Espere por Favor")),
                                     vb::Value(QString(progreso, QLatin1Char('|'))));
            }
            if (l.codigo < 0) {
                ++inf.vacias;
                continue;
            }
            // A code is looked up, and its box conversion decided, once.
            Resolucion& r = resueltos[size_t(l.codigo)];
            if (!r.lista) {
                r.lista = true;
                r.codigo = distintos[size_t(l.codigo)];
                const CacheArticulos::Entrada primera = primeras[size_t(l.codigo)];
                r.art = *primera ? &**primera : nullptr;
                if (!r.art && segundaBusqueda) {
                    r.codigo = codigoRelleno14(r.codigo, pedido.lector == LectorColector::General);
                    r.art = articulos.entrada(r.codigo);
                }
                if (!r.art && pedido.lector == LectorColector::General && buscador) {
                    ArticuloImportado hallado;
                    if (buscador(r.codigo.trimmed(), hallado, r.cantidadBuscador)) {
                        r.delBuscador = std::make_unique<ArticuloImportado>(std::move(hallado));
                        r.art = r.delBuscador.get();
                        r.porBuscador = true;
                    }
                }
                if (r.art && !r.porBuscador && pedido.lector != LectorColector::PSion &&
                    r.art->codigoBarraDun.trimmed().compare(r.codigo.trimmed(), Qt::CaseInsensitive) == 0) {
                    auto eq = equivalencias.find(r.art->idArticulo);
                    if (eq == equivalencias.end()) {
                        QString op, unidadBase;
                        double coef = 0;
                        bool sinBase = false;
                        if (!numbering::IdArticuloTieneEquivalencias(r.art->idArticulo, r.art->udCompra, op,
                                                                     unidadBase, coef, sinBase, base_))
                            coef = 0;
                        eq = equivalencias.emplace(r.art->idArticulo, std::pair{op, coef}).first;
                    }
                    // A coefficient of 0 would turn the count into an infinite
                    // or null amount: the count stays as read.
                    r.coeficiente = eq->second.second;
                    r.multiplica = eq->second.first == QLatin1String("*");
                }
            }
            ++inf.lineas;
            if (!r.art) {
                FilaGrilla& f = filaNueva();
                f[colgrilla::Articulo] = r.codigo.trimmed();
                f[colgrilla::Descripcion] = QStringLiteral("INEXISTENTE");
                ++inf.inexistentes;
                if (!r.inexistenteListado) {
                    r.inexistenteListado = true;
                    inf.codigosInexistentes << r.codigo.trimmed();
                }
                continue;
            }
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
            const ArticuloImportado* art = r.art;
            const bool porBuscador = r.porBuscador;
            const QString clave = art->idArticulo.toUpper();
            const qint32 numeroPendiente = articulosContados.numero(clave, clavesContadas);
            if (size_t(numeroPendiente) == pendientes.size()) {
                double s = 0;
                if (conStock) {
                    auto st = stocks.find(clave);
                    if (st == stocks.end())
                        st = stocks.emplace(clave, stock(pedido.deposito.trimmed(), art->idArticulo, art->unidad,
                                                         esHoy ? QString() : pedido.fecha.trimmed()))
                                 .first;
                    s = st->second;
                }
                // An article the grid already shows as a stored line takes the count there.
                const auto guardada = filasGuardadas.find(clave);
                qsizetype fila = guardada == filasGuardadas.end() ? -1 : guardada->second;
                if (fila < 0) {
                    FilaGrilla& f = filaNueva();
                    f[colgrilla::Articulo] = art->idArticulo;
                    f[colgrilla::Descripcion] = porBuscador ? art->descripcion
                                                            : QString(art->descripcion % QLatin1Char(' ') %
                                                                      art->presentacion % QLatin1Char(' ') % art->marca);
                    f[colgrilla::Unidad] = art->unidad;
                    f[colgrilla::Stock] = conStock ? numeros.texto(s) : QStringLiteral("0");
                    f[otraCol] = QStringLiteral("0");
                    f[colgrilla::Barra] = art->codigoBarra;
                    f[colgrilla::Familia] = art->idFamilia;
                    f[colgrilla::Costo] = art->costo;
                    fila = qsizetype(grilla.size()) - 1;
                }
                primera = false;
                pendientes.push_back(Pendiente{fila, 0, numeroCelda(grilla[size_t(fila)][colgrilla::Stock]),
                                               art->unidad, art->costo});
            }
            pendientes[size_t(numeroPendiente)].cantidad += cantidad;
            r.pendiente = numeroPendiente;
        }

        // All counts go to the store in one call.
        std::vector<ConteoImportado> conteos;
        conteos.reserve(pendientes.size());
        for (const Pendiente& p : pendientes) {
            const FilaGrilla& f = grilla[size_t(p.fila)];
            ConteoImportado c;
            c.planilla = *planilla;
            c.articulo = f[colgrilla::Articulo];
            c.unidad = p.unidad;
            c.stock = p.stock;
            c.costo = numeroCelda(p.costo);
            c.conteo1 = pedido.conteo1;
            c.cantidad = p.cantidad;
            conteos.push_back(std::move(c));
        }
        // The rows show the lines as stored (a line the grid did not show
        // holds the counts of earlier imports too).
        const std::vector<LineaGuardada> guardadas = destino_.guardaOSuma(conteos);
        inf.articulos = int(pendientes.size());
        for (size_t i = 0; i < pendientes.size() && i < guardadas.size(); ++i) {
            FilaGrilla& f = grilla[size_t(pendientes[i].fila)];
            const LineaGuardada& g = guardadas[i];
            f[colgrilla::Id] = QString::number(g.id);
            f[colgrilla::Conteo1] = numeros.texto(g.conteo1);
            f[colgrilla::Conteo2] = numeros.texto(g.conteo2);
            f[colgrilla::Diferencia] = numeros.diferencia(g.diferencia);
        }

        // The file is recorded as imported with its counts; its copies get
        // their names now and are written after the commit.
        registro.testigo =
            QFileInfo(rutaTestigo(carpetaTestigo(carpetaDatos, *planilla), dl.etiquetaTestigo, reloj())).fileName();
        registro.inexistentes = inf.codigosInexistentes;
        registraImportado(base_.gCnn, registro);
        if (alPasar)
            alPasar(EtapaImportacion::AntesDeConfirmar);
        base_.gCnn.CommitTrans();
        transaccion = false;
    } catch (const core::VbError& e) {
        return deshace(e.description());
    }

    cartel.CartelCerrar();
    inf.resultado = InformeImportacion::Importado;
    QString falla;
    try {
        if (alPasar)
            alPasar(EtapaImportacion::DespuesDeConfirmar);
        inf.originalBorrado = terminaArchivo(registro, inf.ruta, inf);
    } catch (const core::VbError& e) {
        inf.originalBorrado = false;
        falla = e.description();
    }
    QString fin = QStringLiteral("Proceso finalizado\r\nLíneas leídas: %1. Artículos contados: %2. Códigos inexistentes: %3.")
                      .arg(inf.leidas)
                      .arg(inf.articulos)
                      .arg(inf.codigosInexistentes.size());
    if (inf.vacias > 0)
        fin += QStringLiteral("\r\nLíneas vacías pasadas por alto: %1").arg(inf.vacias);
    if (!inf.codigosInexistentes.isEmpty()) {
        fin += QStringLiteral("\r\nCódigos sin artículo, no contados:");
        const qsizetype mostrados = std::min<qsizetype>(inf.codigosInexistentes.size(), kInexistentesEnMensaje);
        for (qsizetype i = 0; i < mostrados; ++i)
            fin += QStringLiteral("\r\n   ") + inf.codigosInexistentes[i];
        if (inf.codigosInexistentes.size() > mostrados)
            fin += QStringLiteral("\r\n   ... y %1 más").arg(inf.codigosInexistentes.size() - mostrados);
        if (!inf.listaInexistentes.isEmpty())
            fin += QStringLiteral("\r\nLa lista de códigos sin artículo quedó en ") + QDir::toNativeSeparators(inf.listaInexistentes);
    }
    if (inf.sinCantidad > 0)
        fin += QStringLiteral("\r\nLíneas sin cantidad, no contadas: %1").arg(inf.sinCantidad);
    if (!inf.originalBorrado)
        fin += QStringLiteral("\r\nLos conteos se guardaron, pero el archivo %1 no se pudo copiar o borrar%2. Ya quedó "
                              "registrado como procesado: no vuelva a contarlo; al importarlo de nuevo sólo se "
                              "completan sus copias y se borra.")
                   .arg(QDir::toNativeSeparators(inf.ruta), falla.isEmpty() ? QString() : QStringLiteral(" (") + falla + QLatin1Char(')'));
    avisoImport(fin, ui::Icon::Information);
    return inf;
}

bool ImportadorConteos::terminaArchivo(const Registro& r, const QString& ruta, InformeImportacion& inf) {
    // The "_Procesado" copy appears complete or not at all; without it the
    // file read is kept.
    const QString procesado = QDir(QFileInfo(ruta).path()).filePath(r.procesado);
    if (!copiaVerificada(ruta, procesado))
        throw core::VbError(75, QStringLiteral("no se pudo copiar a ") + QDir::toNativeSeparators(procesado));
    inf.copiaProcesada = procesado;
    if (alPasar)
        alPasar(EtapaImportacion::TrasCopiaProcesada);
    inf.copiaTestigo = GuardaTestigo(ruta, carpetaDatos, r.planilla, r.testigo);
    if (!r.inexistentes.isEmpty() && !inf.copiaTestigo.isEmpty()) {
        const QString lista = QDir(QFileInfo(inf.copiaTestigo).path()).filePath(nombreListaInexistentes(r.testigo));
        QSaveFile f(lista);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(vb::toCp1252(r.inexistentes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
            if (f.commit())
                inf.listaInexistentes = lista;
        }
    }
    if (alPasar)
        alPasar(EtapaImportacion::TrasCopiaTestigo);
    return QFile::remove(ruta);
}

} // namespace exchange
