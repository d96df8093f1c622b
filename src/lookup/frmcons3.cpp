#include "lookup/frmcons3.h"

#include "db/dbdll.h"
#include "lookup/anchos.h"
#include "platform/ado/recordset.h"
#include "platform/companion/utiles.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QApplication>

namespace lookup {

FilasConsulta leeFilasConsulta(const QString& sql) {
    FilasConsulta r;
    if (sql.trimmed().isEmpty())
        return r;
    db::DB_Dll& base = db::gBaseDatos();
    const vexalon2::Utiles utiles;
    ado::Recordset rs;
    QString sentencia = sql;
    base.AbrirRecordset(sentencia, rs, nullptr, 0, 1, -1, true);
    if (rs.State() == 0)
        return r;
    const ado::Fields campos = rs.Fields();
    for (long i = 0; i < campos.Count(); ++i)
        r.columnas << campos.Item(i).Name();
    if (!rs.Bof()) {
        while (!rs.Eof()) {
            QStringList fila;
            for (long i = 0; i < campos.Count(); ++i) {
                const QString t = utiles.ValorCampo(rs.Fields(i).Value()).text();
                fila << (i == 0 ? t.trimmed() : t);
            }
            r.filas.push_back(fila);
            rs.MoveNext();
        }
    }
    base.CierraRecordset(rs);
    return r;
}

QString filtroF5(const QString& sql, const QString& campo, QString& texto, bool modoPalabras) {
    QString cuerpo = sql;
    QString cierre;
    const qsizetype orden = sql.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    if (orden >= 0) {
        cierre = sql.mid(orden);
        cuerpo = sql.left(orden);
    }
    const qsizetype grupo = sql.indexOf(QLatin1String("group by"), 0, Qt::CaseInsensitive);
    if (grupo >= 0) {
        cierre = sql.mid(grupo);
        cuerpo = sql.left(grupo);
    }
    QString prefijo;
    if (cuerpo.contains(QLatin1String("stk_ma_articulos."), Qt::CaseInsensitive))
        prefijo = QStringLiteral("stk_ma_articulos.");
    if (cuerpo.contains(QLatin1String("v_ma_articulos."), Qt::CaseInsensitive))
        prefijo = QStringLiteral("v_ma_articulos.");
    const QString conector =
        sql.contains(QLatin1String("where"), Qt::CaseInsensitive) ? QStringLiteral(" and ") : QStringLiteral(" where ");
    QString condicion;
    if (modoPalabras) {
        QString t = texto;
        condicion = prefijo + campo + QStringLiteral(" like '%") + t.replace(u' ', u'%').replace(u'\'', QStringLiteral("''")) +
                    QStringLiteral("%' ");
    } else {
        texto.replace(u'*', u'%');
        QString t = texto;
        condicion = prefijo + campo + QStringLiteral(" like '") + t.replace(u'\'', QStringLiteral("''")) +
                    QStringLiteral("%' ");
    }
    return cuerpo + conector + condicion + cierre;
}

// ---- Headless list -------------------------------------------------------------

void ListaConsulta::carga(const DatosVentanaLista& d, const std::function<FilasConsulta(const QString&)>& lector) {
    checkBoxes = d.CheckBoxes;
    seleccionada = -1;
    if (d.Filas) {
        columnas = QStringList{d.Titulo};
        filas.clear();
        for (const QString& f : *d.Filas)
            filas.push_back(QStringList{f});
        tildes.assign(filas.size(), false);
        for (qsizetype i = 0; i < d.Tildadas.size() && size_t(i) < tildes.size(); ++i)
            tildes[size_t(i)] = d.Tildadas[i];
    } else {
        const FilasConsulta r = lector ? lector(d.sql) : FilasConsulta();
        columnas = r.columnas;
        filas = r.filas;
        tildes.assign(filas.size(), false);
        // Rows named in ValoresDefault come up ticked, unless the engine
        // asked for a clean list.
        if (checkBoxes && !d.QuitarTildesAlCargar && !d.ValoresDefault.isEmpty()) {
            const int c = IndiceColumna(d.CampoDevuelto);
            for (size_t i = 0; i < filas.size(); ++i) {
                const QString v = valor(int(i), c).trimmed();
                tildes[i] = !v.isEmpty() && d.ValoresDefault.contains(v);
            }
        }
    }
    if (!filas.empty())
        seleccionada = 0;
}

int ListaConsulta::IndiceColumna(const QString& columna) const {
    const QString buscada = columna.trimmed();
    for (qsizetype i = 0; i < columnas.size(); ++i)
        if (columnas[i].trimmed().compare(buscada, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

QString ListaConsulta::valor(int fila, int columna1) const {
    // A column the list does not have gives the empty text.
    if (fila < 0 || size_t(fila) >= filas.size() || columna1 < 1 || columna1 > filas[size_t(fila)].size())
        return QString();
    return filas[size_t(fila)][columna1 - 1];
}

int ListaConsulta::busca(int col, const QString& texto) {
    for (size_t i = 0; i < filas.size(); ++i) {
        if (valor(int(i), col + 1).trimmed().startsWith(texto.trimmed(), Qt::CaseInsensitive)) {
            seleccionada = int(i);
            return seleccionada;
        }
    }
    return -1;
}

void ListaConsulta::marcarTodos() {
    for (size_t i = 0; i < tildes.size(); ++i)
        tildes[i] = !tildes[i];
}

void ListaConsulta::acepta(DatosVentanaLista& d) const {
    d.Cantidades = QList<vb::Value>();
    if (checkBoxes) {
        if (d.CampoDevuelto.isEmpty() && !columnas.isEmpty())
            d.CampoDevuelto = columnas.first();
        const int c = IndiceColumna(d.CampoDevuelto);
        QList<vb::Value> v;
        for (size_t i = 0; i < filas.size(); ++i)
            if (tildes[i])
                v << vb::Value(valor(int(i), c));
        d.Valores = v;
        return;
    }
    d.Valores = QList<vb::Value>();
    if (seleccionada < 0)
        return;
    for (const QString& campo : d.CmpsDevueltos)
        d.Valores->append(vb::Value(valor(seleccionada, IndiceColumna(campo))));
    QString devuelto;
    if (!d.CampoDevuelto.trimmed().isEmpty())
        devuelto = valor(seleccionada, IndiceColumna(d.CampoDevuelto));
    d.ValorDevuelto = devuelto;
}

void ListaConsulta::cancela(DatosVentanaLista& d) {
    d.ValorDevuelto = QString();
    d.Valores.reset();
    d.CmpsDevueltos.clear();
}

// ---- Qt window -----------------------------------------------------------------

Lib_FrmCons3::Lib_FrmCons3(DatosVentanaLista& datos, std::function<FilasConsulta(const QString&)> lector,
                           QWidget* parent)
    : QDialog(parent, Qt::Tool), datos_(datos), sentenciaInicial_(datos.sql), lector_(std::move(lector)) {
    setObjectName(QStringLiteral("Lib_FrmCons3"));
    setWindowTitle(datos_.Titulo.isEmpty() ? QStringLiteral("Consulta...") : datos_.Titulo);
    resize(7245 / 15, 5115 / 15);

    auto* raiz = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    titulo_ = new QLabel(QStringLiteral("CONSULTA"), this);
    titulo_->setAlignment(Qt::AlignCenter);
    titulo_->setStyleSheet(QStringLiteral("background-color: #FFC080;"));
    todos_ = new QPushButton(QStringLiteral("&Marcar"), this);
    todos_->setVisible(datos_.CheckBoxes);
    arriba->addWidget(todos_);
    arriba->addWidget(titulo_, 1);
    raiz->addLayout(arriba);

    tira_ = new QHBoxLayout;
    tira_->setSpacing(0);
    raiz->addLayout(tira_);

    lista1_ = new QTreeWidget(this);
    lista1_->setRootIsDecorated(false);
    lista1_->setAllColumnsShowFocus(true);
    lista1_->setSelectionMode(QAbstractItemView::SingleSelection);
    raiz->addWidget(lista1_, 1);

    auto* abajo = new QHBoxLayout;
    aceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar"), this);
    nueva_ = new QPushButton(QStringLiteral("&Nueva Busqueda"), this);
    nueva_->setVisible(!datos_.Filas);
    aceptar_->setDefault(true);
    abajo->addWidget(aceptar_);
    abajo->addWidget(cancelar_);
    abajo->addWidget(nueva_);
    raiz->addLayout(abajo);

    connect(aceptar_, &QPushButton::clicked, this, &Lib_FrmCons3::aceptar);
    connect(cancelar_, &QPushButton::clicked, this, &Lib_FrmCons3::cancelar);
    connect(nueva_, &QPushButton::clicked, this, &Lib_FrmCons3::nuevaBusqueda);
    connect(todos_, &QPushButton::clicked, this, [this] {
        lista_.marcarTodos();
        muestraFilas();
    });
    connect(lista1_, &QTreeWidget::itemDoubleClicked, this, [this] { aceptar(); });
    connect(lista1_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* actual) {
        lista_.seleccionada = actual ? lista1_->indexOfTopLevelItem(actual) : -1;
    });
    connect(lista1_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        const int i = lista1_->indexOfTopLevelItem(item);
        if (i >= 0 && size_t(i) < lista_.tildes.size())
            lista_.tildes[size_t(i)] = item->checkState(0) == Qt::Checked;
    });

    cargaLista();
    if (datos_.Ancho > 0)
        resize(datos_.Ancho / 15, height());
}

void Lib_FrmCons3::cargaLista() {
    lista_.carga(datos_, lector_);
    // The boxes may be in the middle of delivering the key that reloads.
    for (QLineEdit* b : busquedas_) {
        tira_->removeWidget(b);
        b->hide();
        b->deleteLater();
    }
    busquedas_.clear();
    for (qsizetype i = 0; i < lista_.columnas.size(); ++i) {
        auto* b = new QLineEdit(this);
        b->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
        tira_->addWidget(b, 1);
        const int col = int(i);
        b->installEventFilter(this);
        connect(b, &QLineEdit::textEdited, this, [this, col](const QString& t) {
            indiceBusqueda_ = col;
            const int fila = lista_.busca(col, t);
            if (fila >= 0)
                lista1_->setCurrentItem(lista1_->topLevelItem(fila));
        });
        busquedas_.push_back(b);
    }
    if (!busquedas_.empty() && !datos_.FiltroInicial.isEmpty()) {
        busquedas_.front()->setText(datos_.FiltroInicial);
        lista_.busca(0, datos_.FiltroInicial);
    }
    muestraFilas();
    indiceBusqueda_ = 0;
    if (!busquedas_.empty())
        busquedas_.front()->setFocus();
}

void Lib_FrmCons3::muestraFilas() {
    const QSignalBlocker bloqueo(lista1_);
    lista1_->clear();
    lista1_->setColumnCount(int(lista_.columnas.size()));
    lista1_->setHeaderLabels(lista_.columnas);
    for (size_t i = 0; i < lista_.filas.size(); ++i) {
        auto* item = new QTreeWidgetItem(lista1_, lista_.filas[i]);
        if (lista_.checkBoxes)
            item->setCheckState(0, lista_.tildes[i] ? Qt::Checked : Qt::Unchecked);
    }
    if (lista_.seleccionada >= 0)
        lista1_->setCurrentItem(lista1_->topLevelItem(lista_.seleccionada));
    for (int i = 0; i < lista1_->columnCount(); ++i)
        lista1_->resizeColumnToContents(i);
    // Widths a user saved for this table, in twips.
    if (const auto anchos = leeAnchosConsulta(rutaAnchosConsultas(), tablaSentencia(datos_.sql))) {
        for (qsizetype i = 0; i < anchos->size() && i < lista1_->columnCount(); ++i)
            lista1_->setColumnWidth(int(i), int(anchos->at(i) / 15));
    }
}

Lib_FrmCons3::~Lib_FrmCons3() {
    datos_.UsarUDBC = false;
    if (!datos_.GrabarCfg)
        return;
    QString anchos;
    for (int i = 0; i < lista1_->columnCount(); ++i)
        anchos += QString::number(lista1_->columnWidth(i) * 15) + u'|';
    grabaAnchosConsultaEn(rutaAnchosConsultas(), tablaSentencia(sentenciaInicial_), anchos);
}

void Lib_FrmCons3::aceptar() {
    lista_.acepta(datos_);
    accept();
}

void Lib_FrmCons3::cancelar() {
    ListaConsulta::cancela(datos_);
    reject();
}

void Lib_FrmCons3::nuevaBusqueda() {
    datos_.sql = sentenciaInicial_;
    cargaLista();
}

void Lib_FrmCons3::filtra(int i) {
    if (i < 0 || i >= int(busquedas_.size()) || i >= lista_.columnas.size() || datos_.Filas)
        return;
    QString texto = busquedas_[size_t(i)]->text();
    datos_.sql = filtroF5(datos_.sql, lista_.columnas[i], texto, datos_.CfgUsaConsultaLIKE);
    datos_.FiltroInicial.clear();
    cargaLista();
}

bool Lib_FrmCons3::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        for (size_t i = 0; i < busquedas_.size(); ++i)
            if (busquedas_[i] == o)
                indiceBusqueda_ = int(i);
    }
    return QDialog::eventFilter(o, e);
}

void Lib_FrmCons3::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        cancelar();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        aceptar();
        return;
    case Qt::Key_F5:
        filtra(indiceBusqueda_);
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        // From a search box the arrows move in the list.
        if (lista1_->hasFocus())
            break;
        QApplication::sendEvent(lista1_, e);
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

void muestraListaQt(DatosVentanaLista& d) {
    // Closing from the title bar leaves the results as loaded.
    d.Valores = QList<vb::Value>();
    d.Cantidades = QList<vb::Value>();
    Lib_FrmCons3 ventana(d);
    ui::port().runModal(ventana);
}

} // namespace lookup
