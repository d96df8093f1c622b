#include "exchange/personalizado.h"

#include "app/archivos.h"
#include "app/display.h"
#include "app/texto.h"
#include "counts/diferencia.h"
#include "counts/planilla.h"
#include "counts/sentencias.h"
#include "db/dbdll.h"
#include "exchange/diseno_personalizado.h"
#include "exchange/importacion.h"
#include "exchange/lectores.h"
#include "platform/ado/command.h"
#include "platform/ado/recordset.h"
#include "platform/companion/utiles.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"
#include "platform/vb/codec.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace exchange {

namespace {

bool gImportandoPersonalizado = false;

class MarcaImportandoPersonalizado {
public:
    MarcaImportandoPersonalizado() { gImportandoPersonalizado = true; }
    ~MarcaImportandoPersonalizado() { gImportandoPersonalizado = false; }
    MarcaImportandoPersonalizado(const MarcaImportandoPersonalizado&) = delete;
    MarcaImportandoPersonalizado& operator=(const MarcaImportandoPersonalizado&) = delete;
};

// A width box's text as a width: a whole number of at most three digits.
std::optional<int> anchoEnteroPersonalizado(const std::optional<QString>& texto) {
    if (!texto)
        return std::nullopt;
    const QString t = texto->trimmed();
    if (t.isEmpty() || t.size() > 3)
        return std::nullopt;
    for (const QChar c : t) {
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    }
    return t.toInt();
}

ui::FileRequest pedidoArchivoPersonalizado(qint64 planilla) {
    ui::FileRequest req;
    req.filter = QStringLiteral("Archivos de Texto|*.TXT");
    req.fileName = QStringLiteral("Planilla") + QString::number(planilla) + QStringLiteral(".txt");
    req.folder = app::carpetaDialogoArchivos();
    return req;
}

// The refusal of a sheet whose layout was never saved; the window shows the
// interfaces tab.
bool rechazaPlanillaNueva(const counts::Planilla& p, const QString& operacion) {
    if (!p.ModoAlta)
        return false;
    avisoUsuario(QStringLiteral("Debe establecer la configuración de la ") + operacion +
                       QStringLiteral(".\r\nRealice la configuración e intentelo nuevamente."));
    if (ventanaPersonalizada().muestraPestana)
        ventanaPersonalizada().muestraPestana(1);
    return true;
}

// The layout's record format, or the user told why there is none.
std::optional<FormatoRegistro> formatoOAviso(counts::Planilla& p) {
    if (!ValidaCfgInterfaz(p.diseno))
        return std::nullopt;
    QString error;
    auto f = formatoRegistro(p.diseno, &error, &p.base());
    if (!f)
        avisoUsuario(error + QStringLiteral("\r\nAcción Denegada!!!\r\nVerifíquelo y vuelva a intentarlo."));
    return f;
}

// An amount of the sheet as the sheet keeps it, four decimals (0 for a
// null); nullopt beyond what a count may hold.
std::optional<vb::Currency> importeDeLaPlanilla(const vb::Value& v) {
    if (v.isNull() || v.isEmpty())
        return vb::Currency();
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::abs(d) >= kLimiteCantidad)
        return std::nullopt;
    return vb::Currency::fromDouble(d);
}

// The text a record carries for a value of the sheet: a number with the
// four decimals the sheet keeps, zeros trimmed, in the system's number
// format (a plain number's text has fifteen significant digits, which cut
// a count of twelve whole digits); any other value trimmed.
QString valorExportadoPersonalizado(const vb::Value& v) {
    if (v.isNull() || v.isEmpty())
        return {};
    if (!v.isNumber())
        return v.text().trimmed();
    const auto importe = importeDeLaPlanilla(v);
    return importe ? vb::Value(*importe).text() : v.text();
}

// Articles a refused export names.
constexpr int kInfielesEnMensaje = 10;

struct LineaHojaPersonalizada {
    qint64 id = 0;
    double stock = 0, conteo1 = 0, conteo2 = 0;
};

// The sheet's stored lines by article (trimmed, case ignored), the first
// line of an article when it has several.
std::unordered_map<QString, LineaHojaPersonalizada> lineasHojaPersonalizada(ado::Connection& cn, qint64 planilla) {
    ado::Command cmd;
    cmd.setActiveConnection(cn);
    cmd.setCommandText(QStringLiteral("SELECT ID, IDARTICULO, STOCK, CONTEO1, CONTEO2 FROM PL_CONTARIOS "
                                      "WHERE IDINVENTARIO = ? ORDER BY ID"));
    ado::Recordset rs = cmd.Execute(nullptr, {vb::Value(planilla)});
    std::unordered_map<QString, LineaHojaPersonalizada> lineas;
    const auto numero = [&](const char* c) {
        const vb::Value v = rs.Fields(QString::fromLatin1(c)).Value();
        return v.isNull() ? 0.0 : v.toDouble();
    };
    while (rs.State() == ado::adStateOpen && !rs.Eof()) {
        const QString art = rs.Fields(QStringLiteral("IDARTICULO")).Value().text().trimmed().toUpper();
        lineas.try_emplace(art, LineaHojaPersonalizada{qint64(numero("ID")), numero("STOCK"), numero("CONTEO1"), numero("CONTEO2")});
        rs.MoveNext();
    }
    return lineas;
}

} // namespace

bool importacionPersonalizadaEnCurso() {
    return gImportandoPersonalizado;
}

std::optional<FormatoRegistro> formatoRegistro(const counts::DisenoInterfaz& d, QString* error, db::DB_Dll* base) {
    FormatoRegistro f;
    f.campos = camposEnArchivo(d);
    f.delimitado = esDelimitado(d);
    f.separador = separadorDe(d);
    f.calificador = calificadorDe(d);
    if (f.delimitado)
        return f;
    std::optional<std::array<QString, 8>> defecto;
    bool defectoLeido = false;
    for (const int c : f.campos) {
        std::optional<QString> texto = anchoDe(d, c, std::nullopt);
        if (!texto && c != campo::Ubicacion) {
            if (!defectoLeido) {
                defecto = AnchosPorDefecto(base ? *base : db::gBaseDatos());
                defectoLeido = true;
            }
            texto = anchoDe(d, c, defecto);
        }
        const auto ancho = anchoEnteroPersonalizado(texto);
        if (!ancho || *ancho == 0) {
            if (error)
                *error = QStringLiteral("El ancho del campo %1 debe ser un número entero entre 1 y 999.")
                             .arg(camposDiseno()[size_t(c)].titulo);
            return std::nullopt;
        }
        f.anchos.push_back(*ancho);
    }
    return f;
}

QString lineaRegistro(const FormatoRegistro& f, const QStringList& valores) {
    const vexalon2::Utiles utiles;
    QString linea;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        QString v = valores[i];
        if (!f.delimitado)
            v = utiles.CompletaTexto(v, i < qsizetype(f.anchos.size()) ? f.anchos[size_t(i)] : 0);
        else if (i > 0)
            linea += f.separador;
        linea += f.calificador + v + f.calificador;
    }
    return linea;
}

RegistroPersonalizado separaRegistro(const FormatoRegistro& f, const QString& linea) {
    RegistroPersonalizado r;
    const auto guarda = [&](int c, const QString& valor) {
        ++r.campos;
        if (c == campo::Articulo)
            r.articulo = valor.trimmed();
        else if (c == campo::Conteo1)
            r.conteo1 = valor.trimmed();
        else if (c == campo::Conteo2)
            r.conteo2 = valor.trimmed();
    };
    const QString& cal = f.calificador;
    if (f.delimitado) {
        QString resto = linea;
        const bool conCalificador = !cal.isEmpty();
        if (conCalificador && !resto.startsWith(cal))
            resto.remove(cal);
        // Once the line has run out of separators, the field that took its
        // rest was its last: a later field is not in it (and is never the
        // rest again, which would count another field's value).
        bool agotada = false;
        for (const int c : f.campos) {
            if (agotada)
                break;
            // A field written between qualifiers keeps a separator it holds.
            // It ends where its closing qualifier, the separator and the next
            // field's opening qualifier meet, so a value that holds the
            // qualifier followed by the separator stays whole.
            if (conCalificador && resto.startsWith(cal)) {
                const qsizetype limite = resto.indexOf(cal + f.separador + cal, cal.size());
                if (limite >= 0) {
                    guarda(c, resto.mid(cal.size(), limite - cal.size()));
                    resto = resto.mid(limite + cal.size() + f.separador.size());
                    continue;
                }
                if (resto.endsWith(cal) && resto.size() >= 2 * cal.size()) {
                    guarda(c, resto.mid(cal.size(), resto.size() - 2 * cal.size()));
                    agotada = true;
                    continue;
                }
                const qsizetype cierre = resto.indexOf(cal + f.separador, cal.size());
                if (cierre >= 0) {
                    guarda(c, resto.mid(cal.size(), cierre - cal.size()));
                    resto = resto.mid(cierre + cal.size() + f.separador.size());
                    continue;
                }
                resto.remove(cal);
            }
            const qsizetype sep = f.separador.isEmpty() ? -1 : resto.indexOf(f.separador);
            if (sep < 0) {
                guarda(c, resto);
                agotada = true;
                continue;
            }
            guarda(c, resto.left(sep));
            resto = resto.mid(sep + f.separador.size());
        }
        return r;
    }
    // Fixed width: each field may stand between qualifiers, as the export
    // writes it; a line without them is read by the widths alone. A line
    // that ends before a field begins does not hold it.
    qsizetype p = 0;
    for (size_t i = 0; i < f.campos.size(); ++i) {
        const int ancho = i < f.anchos.size() ? f.anchos[i] : 0;
        if (!cal.isEmpty() && QStringView(linea).mid(p).startsWith(cal))
            p += cal.size();
        if (p >= linea.size())
            break;
        guarda(f.campos[i], linea.mid(p, ancho));
        p += ancho;
        if (!cal.isEmpty() && QStringView(linea).mid(p).startsWith(cal))
            p += cal.size();
    }
    return r;
}

namespace {

// A value as a message names it: short, on one line.
QString muestraValorPersonalizado(const QString& v) {
    QString t = v;
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.size() > 30 ? t.left(30) + QStringLiteral("...") : t;
}

// Why a count's text would keep the file out or change, as the import reads it.
QString motivoConteoPersonalizado(const QString& conteo) {
    if (conteo.isEmpty())
        return {};
    if (!esCantidad(conteo))
        return QStringLiteral("cantidad no numérica \"%1\"").arg(conteo);
    if (!cantidadEnRango(conteo))
        return QStringLiteral("cantidad fuera de rango \"%1\"").arg(conteo);
    return {};
}

// Why `valores`, written as the record `linea`, would not read back with the
// article and counts `guardados` hold; empty when it does.
QString motivoRegistroInfiel(const FormatoRegistro& f, const std::vector<vb::Value>& guardados,
                             const QStringList& valores, const QString& linea) {
    const auto titulo = [&](size_t i) { return camposDiseno()[size_t(f.campos[i])].titulo; };
    // A line break would end the record inside a value.
    for (size_t i = 0; i < f.campos.size(); ++i) {
        const QString v = valores.value(qsizetype(i));
        if (v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n')))
            return QStringLiteral("%1 \"%2\" tiene un salto de línea").arg(titulo(i), muestraValorPersonalizado(v));
    }
    // Read back as the import reads it, and compared with the sheet's own
    // values: a count against the count stored, not against its text.
    const RegistroPersonalizado r = separaRegistro(f, linea);
    const vexalon2::Utiles utiles;
    bool fiel = r.completo(f);
    for (size_t i = 0; fiel && i < f.campos.size(); ++i) {
        const std::optional<QString>* leido = f.campos[i] == campo::Conteo1   ? &r.conteo1
                                              : f.campos[i] == campo::Conteo2 ? &r.conteo2
                                                                              : nullptr;
        if (f.campos[i] == campo::Articulo) {
            fiel = r.articulo == valores.value(qsizetype(i)).trimmed();
        } else if (leido) {
            const auto guardado = importeDeLaPlanilla(i < guardados.size() ? guardados[i] : vb::Value());
            fiel = guardado && motivoConteoPersonalizado(leido->value_or(QString())).isEmpty() &&
                   utiles.TextoANumero(leido->value_or(QString())) == *guardado;
        }
    }
    if (fiel)
        return {};
    // The field that breaks it, as the clerk can mend it: a wider field, a
    // qualifier, another separator.
    for (size_t i = 0; i < f.campos.size(); ++i) {
        const QString v = valores.value(qsizetype(i));
        const int c = f.campos[i];
        const bool clave = c == campo::Articulo || c == campo::Conteo1 || c == campo::Conteo2;
        const int ancho = i < f.anchos.size() ? f.anchos[i] : 0;
        if (f.delimitado && !f.separador.isEmpty() && v.contains(f.separador) && f.calificador.isEmpty())
            return QStringLiteral("%1 \"%2\" contiene el separador de campos").arg(titulo(i), muestraValorPersonalizado(v));
        if (!f.calificador.isEmpty() && v.contains(f.calificador))
            return QStringLiteral("%1 \"%2\" contiene el calificador de texto").arg(titulo(i), muestraValorPersonalizado(v));
        if (!f.delimitado && clave && v.size() > ancho)
            return QStringLiteral("%1 \"%2\" no cabe en el ancho %3").arg(titulo(i), muestraValorPersonalizado(v)).arg(ancho);
        if (c == campo::Conteo1 || c == campo::Conteo2) {
            if (const QString m = motivoConteoPersonalizado(v.trimmed()); !m.isEmpty())
                return titulo(i) + QStringLiteral(": ") + m;
        }
    }
    return QStringLiteral("no se leería igual al importarlo");
}

} // namespace

RegistroExportado registroExportado(const FormatoRegistro& f, const std::vector<vb::Value>& guardados) {
    RegistroExportado r;
    for (const vb::Value& v : guardados)
        r.valores << valorExportadoPersonalizado(v);
    r.linea = lineaRegistro(f, r.valores);
    r.motivo = motivoRegistroInfiel(f, guardados, r.valores, r.linea);
    return r;
}

LecturaPersonalizada leeRegistrosPersonalizados(const FormatoRegistro& f, const QStringList& textos,
                                                qsizetype desde) {
    LecturaPersonalizada r;
    for (qsizetype i = std::max<qsizetype>(desde, 0); i < textos.size(); ++i) {
        if (textos[i].trimmed().isEmpty())
            continue;
        RegistroLeido l{int(i + 1), separaRegistro(f, textos[i])};
        if (!l.registro.completo(f)) {
            // A short record would give a count the line does not hold.
            r.invalidas.emplace_back(l.linea, QStringLiteral("registro incompleto: tiene %1 de los %2 campos del diseño")
                                                  .arg(l.registro.campos)
                                                  .arg(f.campos.size()));
            r.registros.push_back(std::move(l));
            continue;
        }
        for (const auto* conteo : {&l.registro.conteo1, &l.registro.conteo2}) {
            // A count wider than the sheet's amounts would fail the import
            // half-way; it keeps the file out as a bad count does.
            if (const QString m = motivoConteoPersonalizado(conteo->value_or(QString())); !m.isEmpty()) {
                r.invalidas.emplace_back(l.linea, m);
                break;
            }
        }
        r.registros.push_back(std::move(l));
    }
    return r;
}

double cantidadPersonalizada(const std::optional<QString>& texto) {
    return vexalon2::Utiles().TextoANumero(texto.value_or(QString())).toDouble();
}

void ExportaPersonalizado(counts::Planilla& p, counts::PestanaInterfaces&) {
    if (rechazaPlanillaNueva(p, QStringLiteral("Exportación")))
        return;
    const auto formato = formatoOAviso(p);
    if (!formato)
        return;
    const auto n = p.numero();
    if (!n)
        return;
    const QString ruta = ui::port().saveFile(pedidoArchivoPersonalizado(*n));
    if (ruta.isEmpty())
        return;
    app::recuerdaCarpetaDialogoArchivos(ruta);

    app::Dll_Display& cartel = app::gCartel();
    cartel.CartelInicio(QStringLiteral("Exportando Planilla"), false);
    bool cancelado = false;
    QStringList columnas;
    for (const int c : formato->campos) {
        const QString& col = camposDiseno()[size_t(c)].columna;
        cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Obteniendo Campos")),
                             vb::Value(QStringLiteral("Espere Por Favor")), vb::Value(col));
        ui::port().processEvents();
        columnas << col;
    }
    const QString sql = QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM vt_pl_contarios  with(nolock) WHERE IDINVENTARIO = '") +
                        vexalon2::Utiles().CompletaCodigo(QString::number(*n), 15) + QStringLiteral("' order by id");
    ado::Recordset rs;
    p.base().AbrirRecordset(sql, rs);
    if (rs.State() != ado::adStateOpen) {
        cartel.CartelCerrar();
        avisoUsuario(QStringLiteral("No se pudieron leer los renglones de la planilla: no se escribió ningún archivo."),
                     true);
        return;
    }
    // Every record is checked against the import's own reading: a file that
    // would read back other counts is not written.
    const auto posArticulo = std::find(formato->campos.begin(), formato->campos.end(), campo::Articulo);
    const qsizetype articulo = posArticulo == formato->campos.end() ? 0 : posArticulo - formato->campos.begin();
    QStringList infieles;
    int cuantosInfieles = 0;
    QStringList lineas{p.IdInventario};
    while (!rs.Eof()) {
        std::vector<vb::Value> guardados;
        for (int i = 0; i < columnas.size(); ++i)
            guardados.push_back(rs.Fields(i).Value());
        const RegistroExportado registro = registroExportado(*formato, guardados);
        cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Exportando Registros")),
                             vb::Value(QStringLiteral("Espere Por Favor")), vb::Value(registro.valores.value(0)));
        ui::port().processEvents();
        if (!registro.motivo.isEmpty() && ++cuantosInfieles <= kInfielesEnMensaje)
            infieles << QStringLiteral("Artículo %1: %2").arg(registro.valores.value(articulo), registro.motivo);
        lineas << registro.linea;
        rs.MoveNext();
    }
    p.base().CierraRecordset(rs);
    if (cuantosInfieles > 0) {
        cartel.CartelCerrar();
        QString m = QStringLiteral("No se exportó la planilla: con este diseño el archivo no se leería igual al "
                                   "importarlo.\r\n") +
                    infieles.join(QStringLiteral("\r\n"));
        if (cuantosInfieles > infieles.size())
            m += QStringLiteral("\r\n... y %1 más").arg(cuantosInfieles - infieles.size());
        m += QStringLiteral("\r\nEnsanche el campo, elija un calificador de texto o cambie el separador, y vuelva a "
                            "exportar. No se escribió el archivo ") +
             ruta + QLatin1Char('.');
        avisoUsuario(m, true);
        return;
    }
    if (lineas.size() == 1) {
        cartel.CartelCerrar();
        avisoUsuario(QStringLiteral("La planilla no tiene renglones: no se escribió el archivo ") + ruta + QLatin1Char('.'));
        return;
    }
    // Written whole or not at all: a failed write leaves any earlier file.
    bool escrito = false;
    core::runStep(
        [&] {
            vb::writeTextLines(ruta, lineas);
            escrito = true;
        },
        [](const core::VbError& e) { return vexalon2::Utiles().MuestraError(e); });
    cartel.CartelCerrar();
    if (!escrito) {
        avisoUsuario(QStringLiteral("No se pudo escribir el archivo ") + ruta + QLatin1Char('.'), true);
        return;
    }
    avisoUsuario(QStringLiteral("Exportación Finalizada!!!"));
}

counts::FinImportacion ImportaPersonalizado(counts::Planilla& p, counts::PestanaInterfaces&) {
    using counts::FinImportacion;
    if (gImportandoPersonalizado)
        return FinImportacion::SinEncabezado;
    MarcaImportandoPersonalizado marca;
    if (rechazaPlanillaNueva(p, QStringLiteral("Importación")))
        return FinImportacion::SinConteos;
    const auto formato = formatoOAviso(p);
    if (!formato)
        return FinImportacion::SinEncabezado;
    const auto n = p.numero();
    if (!n)
        return FinImportacion::SinEncabezado;
    const QString ruta = ui::port().openFile(pedidoArchivoPersonalizado(*n));
    if (ruta.isEmpty())
        return FinImportacion::SinConteos;
    app::recuerdaCarpetaDialogoArchivos(ruta);

    app::Dll_Display& cartel = app::gCartel();
    cartel.CartelInicio(QStringLiteral("Importando Registros"), false);
    bool cancelado = false;
    for (const int c : formato->campos) {
        cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Obteniendo Campos")),
                             vb::Value(QStringLiteral("Espere Por Favor")),
                             vb::Value(QLatin1Char('|') + QString::number(camposDiseno()[size_t(c)].codigo)));
        ui::port().processEvents();
    }
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        cartel.CartelCerrar();
        avisoUsuario(QStringLiteral("No se pudo leer el archivo ") + ruta + QLatin1Char('.'), true);
        return FinImportacion::SinConteos;
    }
    const QStringList textos = vb::splitLines(vb::fromCp1252(archivo.readAll()));
    archivo.close();

    qsizetype desde = 0;
    if (!textos.isEmpty() && textos.first().compare(p.IdInventario, Qt::CaseInsensitive) == 0) {
        desde = 1;
    } else {
        const QString primera = textos.value(0);
        const int r = ui::msgBox(
            QStringLiteral("El archivo seleccionado no corresponde con la planilla número ") + p.IdInventario +
                QStringLiteral("\r\nEl archivo seleccionado corresponde a la planilla número ") + primera +
                QStringLiteral("\r\nSi continua recepcionando este archivo insertara nuevos articulos a la "
                               "planilla!!!\r\n-Desea continuar?"),
            ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Aviso al Usuario"), 1);
        if (r != ui::Yes) {
            cartel.CartelCerrar();
            return FinImportacion::SinEncabezado;
        }
        // The clerk was told that line is another sheet's number and went on
        // on that word: it is that number, never a record, even where a
        // narrow fixed-width layout would read it as one (its digits would
        // become an article and a count).
        if (counts::numeroPlanilla(primera))
            desde = 1;
    }

    // Every record is read and checked before anything is stored.
    const LecturaPersonalizada leidos = leeRegistrosPersonalizados(*formato, textos, desde);
    const std::vector<RegistroLeido>& registros = leidos.registros;
    const std::vector<std::pair<int, QString>>& invalidas = leidos.invalidas;
    if (!invalidas.empty()) {
        cartel.CartelCerrar();
        avisoUsuario(mensajeLineasInvalidas(invalidas));
        return FinImportacion::SinConteos;
    }

    ado::Connection& cn = p.base().gCnn;
    std::vector<std::pair<int, QString>> sinRenglon;
    std::unordered_map<qint64, LineaHojaPersonalizada> escritas;
    try {
        // The sheet's lock and state as stored, held until the commit.
        // A new sheet (its header stored after the import) takes counts as
        // new, whatever the layout save did to its mode.
        counts::EscrituraPlanilla unidad = p.escritura(*n, p.admiteAbierta());
        if (const QString motivo = unidad.abre(); !motivo.isEmpty()) {
            p.aplicaRechazo(unidad.rechazo());
            cartel.CartelCerrar();
            avisoUsuario(motivo + QString::fromUtf8(kNadaImportado), true);
            return FinImportacion::SinEncabezado;
        }
        auto lineas = lineasHojaPersonalizada(cn, *n);
        ado::Command upd;
        upd.setActiveConnection(cn);
        upd.setCommandText(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = ?, CONTEO2 = ?, DIFERENCIA = ? WHERE ID = ?"));
        for (const RegistroLeido& l : registros) {
            ui::port().processEvents();
            const auto it = l.registro.articulo.isEmpty() ? lineas.end() : lineas.find(l.registro.articulo.toUpper());
            if (it == lineas.end()) {
                sinRenglon.emplace_back(l.linea, l.registro.articulo.isEmpty() ? QStringLiteral("(sin código de artículo)")
                                                                               : l.registro.articulo);
                continue;
            }
            cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Importando Registros")),
                                 vb::Value(QStringLiteral("Espere Por Favor")), vb::Value(l.registro.articulo));
            LineaHojaPersonalizada& h = it->second;
            if (l.registro.conteo1)
                h.conteo1 = counts::redondeaPlanilla(cantidadPersonalizada(l.registro.conteo1));
            if (l.registro.conteo2)
                h.conteo2 = counts::redondeaPlanilla(cantidadPersonalizada(l.registro.conteo2));
            const double diferencia = counts::diferenciaLinea(h.conteo1, h.conteo2, h.stock);
            upd.Execute(nullptr, {vb::Value(h.conteo1), vb::Value(h.conteo2), vb::Value(diferencia), vb::Value(h.id)},
                        ado::adExecuteNoRecords);
            escritas[h.id] = h;
        }
        unidad.confirma();
    } catch (const core::VbError& e) {
        cartel.CartelCerrar();
        // Another workstation holding the sheet past the wait, or a statement
        // past its time or cancelled: told as every write tells it, once.
        if (const auto motivo = counts::motivoEsperaOTiempo(p.base(), e, *n)) {
            avisoUsuario(*motivo + QString::fromUtf8(kNadaImportado), true);
            return FinImportacion::SinEncabezado;
        }
        // A unit the engine undid, or a link lost and not won back, takes no
        // further write now either.
        const bool deshecha = unidadDeshecha(cn);
        const auto ajena = p.fallaAjena(e, *n);
        avisoUsuario(QStringLiteral("La importación no se completó: la planilla quedó como estaba.\r\n")
                         + ajena.value_or(e.description()),
                     true);
        return ajena || deshecha ? FinImportacion::SinEncabezado : FinImportacion::SinConteos;
    }

    // The grid rows that show a written line follow the stored counts.
    ctl::FlexGrid& g = p.grilla();
    for (int r = 1; g.Cols() > counts::col::Id && r < g.Rows(); ++r) {
        bool ok = false;
        const qint64 id = g.TextMatrix(r, counts::col::Id).trimmed().toLongLong(&ok);
        const auto it = ok ? escritas.find(id) : escritas.end();
        if (it == escritas.end())
            continue;
        const LineaHojaPersonalizada& h = it->second;
        g.setTextMatrix(r, counts::col::Conteo1, vb::Value(h.conteo1).text());
        g.setTextMatrix(r, counts::col::Conteo2, vb::Value(h.conteo2).text());
        const double diferencia = counts::diferenciaLinea(h.conteo1, h.conteo2, h.stock);
        g.setTextMatrix(r, counts::col::Diferencia,
                        app::FmtMoneda(vb::Value(diferencia).text(), app::kDecimalesConfigurados, false));
    }

    cartel.CartelCerrar();
    QString fin = QStringLiteral("Importación Finalizada!!!");
    if (!sinRenglon.empty()) {
        fin += QStringLiteral("\r\nRegistros cuyo artículo no está en la planilla (no importados): %1").arg(sinRenglon.size());
        constexpr size_t kMostrados = 20;
        for (size_t i = 0; i < sinRenglon.size() && i < kMostrados; ++i)
            fin += QStringLiteral("\r\nLínea %1: %2").arg(sinRenglon[i].first).arg(sinRenglon[i].second);
        if (sinRenglon.size() > kMostrados)
            fin += QStringLiteral("\r\n...");
    }
    avisoUsuario(fin);
    return FinImportacion::ConConteos;
}

} // namespace exchange
