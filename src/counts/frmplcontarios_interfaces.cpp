// The count-sheet window's interfaces tab ("Configuración"): the collector
// choice and its count column, the price source and article filter of the
// collector exports, the revaluation buttons, the personalised file layout
// and the shared depots. The layout's controls show the sheet's `diseno`;
// saving, the filter and the shared depots go to the exchange's hooks.
#include "counts/frmplcontarios.h"

#include "counts/frmfiltroscarga.h"
#include "platform/controls/buttons.h"
#include "platform/controls/textbox.h"
#include "platform/controls/textboxarray.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace counts {

namespace {

constexpr int kCajaSeparador = 10;   // txtFields member SEPARADOR
// Member 11 + i holds the width of field i, so a check box and its width box are paired by
// arithmetic alone: field 4 (Stock) uses member 15 and field 8 (Ubicación) member 19.
constexpr int kPrimeraCajaAncho = 11; // IdDepositoM; UbicacionM is 19
constexpr int kAltoFilaDiseno = 22;  // the rows of the field and width frames line up

// An option set or cleared by code; a group may be left with none chosen.
void ponOpcionInterfaz(QRadioButton* o, bool valor) {
    if (o->isChecked() == valor)
        return;
    const bool exclusivo = o->autoExclusive();
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted for
    // the change and put back afterwards for the user's own clicks. While it is off, checking one
    // button does not uncheck its siblings: the caller has to set each member of the group, as
    // muestraDiseno does.
    o->setAutoExclusive(false);
    o->setChecked(valor);
    o->setAutoExclusive(exclusivo);
}

} // namespace

// The enum value is used directly as the index, with no range check, so it has to match the order
// in which the buttons were built.
QRadioButton* Frm_Pl_Contarios::opcionColector(Interfaz i) const { return opcionesColector_[size_t(i)]; }
QRadioButton* Frm_Pl_Contarios::optConteo1() const { return optConteo1_; }
QRadioButton* Frm_Pl_Contarios::optConteo2() const { return optConteo2_; }

// ---- Building the tab ---------------------------------------------------------------------------

QWidget* Frm_Pl_Contarios::construyePestanaInterfaces() {
    // Builds the controls from the outside in: a scroll area, the FrmExt_ group, then three
    // columns. The revaluation and shared-depot buttons are connected here; the other controls get
    // their handlers in conectaPestanaInterfaces, which needs these pointers filled in first.
    auto* desplazable = new QScrollArea;
    desplazable->setObjectName(QStringLiteral("tabInterfaces"));
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    FrmExt_ = new QGroupBox(QStringLiteral(" Realice la configuración de las Interfaces de Exportación - Importación "));
    FrmExt_->setObjectName(QStringLiteral("FrmExt"));
    auto* vertical = new QVBoxLayout(FrmExt_);
    lblExt_ = new QLabel(QStringLiteral("Configuración de Interfaces"), FrmExt_);
    lblExt_->setObjectName(QStringLiteral("lblExt"));
    lblExt_->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; font-size: 11pt; }"));
    vertical->addWidget(lblExt_);
    auto* columnas = new QHBoxLayout;
    vertical->addLayout(columnas);

    // Collector and count column.
    auto* izquierda = new QVBoxLayout;
    auto* grupoColector = new QGroupBox(QStringLiteral("Colector"), FrmExt_);
    auto* capaColector = new QVBoxLayout(grupoColector);
    // The row number becomes the Interfaz value, because the handlers cast the index with
    // Interfaz(i). Moving a row would make its button select another collector, and the table
    // needs at least as many rows as opcionesColector_ has places.
    const std::pair<const char*, const char*> kOpciones[] = {
        {"optSymbol", "Symbol"},       {"optPSion", "PSion"},
        {"optUnitech", "Unitech"},     {"OptUnitechBasico", "Unitech basico (PT630)"},
        {"OptGeneral", "Configuracion General"}, {"OptSos", "s.o.s"},
        {"optPersonalizada", "Personalizada"},
    };
    for (size_t i = 0; i < opcionesColector_.size(); ++i) {
        auto* o = new ctl::OptionButton(QString::fromUtf8(kOpciones[i].second), grupoColector);
        o->setObjectName(QString::fromLatin1(kOpciones[i].first));
        capaColector->addWidget(o);
        opcionesColector_[i] = o;
    }
    // Chosen before conectaPestanaInterfaces connects the toggled signal, so this default does not
    // run opcionColector_Click.
    opcionesColector_[0]->setChecked(true);
    izquierda->addWidget(grupoColector);
    // Radio buttons exclude each other within one parent. A frame of its own lets the count column
    // keep its choice whichever collector is checked above, and lets HabilitaPersonalizada hide
    // both count options at once.
    frmAcumulaen_ = new QGroupBox(FrmExt_);
    frmAcumulaen_->setObjectName(QStringLiteral("frmAcumulaen"));
    auto* capaAcumula = new QHBoxLayout(frmAcumulaen_);
    capaAcumula->addWidget(new QLabel(QStringLiteral("Acumula en Columna:"), frmAcumulaen_));
    optConteo1_ = new ctl::OptionButton(QStringLiteral("Conteo 1"), frmAcumulaen_);
    optConteo1_->setObjectName(QStringLiteral("optConteo1"));
    optConteo2_ = new ctl::OptionButton(QStringLiteral("Conteo 2"), frmAcumulaen_);
    optConteo2_->setObjectName(QStringLiteral("optConteo2"));
    optConteo1_->setChecked(true);
    capaAcumula->addWidget(optConteo1_);
    capaAcumula->addWidget(optConteo2_);
    izquierda->addWidget(frmAcumulaen_);
    izquierda->addStretch();
    columnas->addLayout(izquierda);

    // Price source and article filter of the collector exports, revaluation.
    auto* medio = new QGridLayout;
    medio->addWidget(new QLabel(QStringLiteral("Lista"), FrmExt_), 0, 0);
    dpdLista_ = new QComboBox(FrmExt_);
    dpdLista_->setObjectName(QStringLiteral("dpdLista"));
    dpdLista_->setMinimumWidth(150);
    medio->addWidget(dpdLista_, 0, 1);
    medio->addWidget(new QLabel(QStringLiteral("Filtro de artículos"), FrmExt_), 1, 0, Qt::AlignTop);
    txtWhere_ = new ctl::TextBox(FrmExt_, true);
    txtWhere_->setObjectName(QStringLiteral("txtWhere"));
    txtWhere_->setFixedHeight(72);
    medio->addWidget(txtWhere_, 1, 1);
    cmdAplicarFiltros_ = new QPushButton(QStringLiteral("Aplicar Filtros"), FrmExt_);
    cmdAplicarFiltros_->setObjectName(QStringLiteral("cmdAplicarFiltros"));
    medio->addWidget(cmdAplicarFiltros_, 2, 1, Qt::AlignRight);
    auto* CmdRevaloriza = new QPushButton(QStringLiteral("Revalorizar Stock (toma el costo actual)"), FrmExt_);
    CmdRevaloriza->setObjectName(QStringLiteral("CmdRevaloriza"));
    auto* cmdValorizaXFecha = new QPushButton(QStringLiteral("Valorizar al costo segun fecha planilla"), FrmExt_);
    cmdValorizaXFecha->setObjectName(QStringLiteral("cmdValorizaXFecha"));
    medio->addWidget(CmdRevaloriza, 3, 0, 1, 2);
    medio->addWidget(cmdValorizaXFecha, 4, 0, 1, 2);
    medio->setRowStretch(5, 1);
    columnas->addLayout(medio);
    // Both buttons are locals with no member pointing to them, so they are connected while they
    // are at hand. HabilitaPersonalizada does not touch them either: they stay as they are for
    // every collector.
    connect(CmdRevaloriza, &QPushButton::clicked, this, &Frm_Pl_Contarios::CmdRevaloriza_Click);
    connect(cmdValorizaXFecha, &QPushButton::clicked, this, &Frm_Pl_Contarios::cmdValorizaXFecha_Click);

    // Personalised layout, with the shared depots right under it.
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(construyeDisenoPersonalizado(FrmExt_));
    auto* FrmDeps = new QGroupBox(QStringLiteral("Configuración de Depósitos Compartidos"), FrmExt_);
    FrmDeps->setObjectName(QStringLiteral("FrmDeps"));
    auto* capaDeps = new QGridLayout(FrmDeps);
    txtDepComp1_ = new QLineEdit(FrmDeps);
    txtDepComp1_->setObjectName(QStringLiteral("txtDepComp1"));
    txtDepComp2_ = new QLineEdit(FrmDeps);
    txtDepComp2_->setObjectName(QStringLiteral("txtDepComp2"));
    TxtMotivo_ = new ctl::TextBox(FrmDeps);
    TxtMotivo_->setObjectName(QStringLiteral("TxtMotivo"));
    TxtMotivo_->setMaxLength(4);
    capaDeps->addWidget(new QLabel(QStringLiteral("Depósito Local:"), FrmDeps), 0, 0);
    capaDeps->addWidget(txtDepComp1_, 0, 1);
    capaDeps->addWidget(new QLabel(QStringLiteral("Depósito Compartido:"), FrmDeps), 1, 0);
    capaDeps->addWidget(txtDepComp2_, 1, 1);
    capaDeps->addWidget(new QLabel(QStringLiteral("Motivo de Stock....:"), FrmDeps), 2, 0);
    capaDeps->addWidget(TxtMotivo_, 2, 1);
    auto* cmdGuardaDep = new QPushButton(QStringLiteral("&Guardar"), FrmDeps);
    cmdGuardaDep->setObjectName(QStringLiteral("cmdGuardaDep"));
    capaDeps->addWidget(cmdGuardaDep, 3, 1, Qt::AlignRight);
    connect(cmdGuardaDep, &QPushButton::clicked, this, &Frm_Pl_Contarios::cmdGuardaDep_Click);
    derecha->addWidget(FrmDeps);
    derecha->addStretch();
    columnas->addLayout(derecha);

    // The scroll area takes ownership of FrmExt_ and everything in it. The area itself is returned
    // without a parent, so the caller has to place it in one.
    desplazable->setWidget(FrmExt_);
    return desplazable;
}

// Lays out the fields and widths as two tall frames on the left, with file type, text qualifier
// and save button stacked to their right. The separator and width boxes are not created here: they
// are members of the txtFields_ array, fetched with caja() and moved into these frames, so the
// array must exist before this runs.
QWidget* Frm_Pl_Contarios::construyeDisenoPersonalizado(QWidget* padre) {
    FrmPerson_ = new QGroupBox(QStringLiteral("Interfaz  de exportacion-exportacion personalizada"), padre);
    FrmPerson_->setObjectName(QStringLiteral("FrmPerson"));
    auto* capa = new QGridLayout(FrmPerson_);

    // The fields, and beside each its width in a fixed-width file.
    frmCampos_ = new QGroupBox(QStringLiteral("Campos a Exportar - Importar "), FrmPerson_);
    frmCampos_->setObjectName(QStringLiteral("frmCampos"));
    auto* capaCampos = new QVBoxLayout(frmCampos_);
    capaCampos->setSpacing(2);
    frmAncho_ = new QGroupBox(QStringLiteral(" Ancho de Campos "), FrmPerson_);
    frmAncho_->setObjectName(QStringLiteral("frmAncho"));
    // The boxes inside are 44 pixels wide, less than the title needs, so the frame's minimum is
    // measured from the title's own text plus a margin.
    frmAncho_->setMinimumWidth(frmAncho_->fontMetrics().horizontalAdvance(frmAncho_->title()) + 24);
    auto* capaAncho = new QVBoxLayout(frmAncho_);
    capaAncho->setSpacing(2);
    const char* const kTitulosDiseno[] = {"Depósito", "Artículo", "Descripción", "Unidad de Medida", "Stock",
                                          "Conteo 1", "Conteo 2", "Diferencia",  "Ubicación"};
    // The index i ties together the caption, the check box, its object name and the width box. The
    // same index later reaches MarcaCampo through chkCampos_Click, so the order of the titles is
    // part of the layout's meaning and not just its look.
    for (int i = 0; i < 9; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(kTitulosDiseno[i]), frmCampos_);
        c->setObjectName(QStringLiteral("chkCampos%1").arg(i));
        c->setFixedHeight(kAltoFilaDiseno);
        // muestraDiseno later adds the position to the caption. The room is measured for the
        // longest caption in that form, so ticking a field does not widen the column.
        c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QStringLiteral("Unidad de Medida |  Posición 9")) + 28);
        chkCampos_[size_t(i)] = c;
        capaCampos->addWidget(c);
        ctl::TextBox* ancho = caja(kPrimeraCajaAncho + i);
        ancho->setParent(frmAncho_);
        // Qt hides a widget when it is given a new parent, so it has to be made visible again
        // after setParent.
        ancho->setVisible(true);
        ancho->setFixedSize(44, kAltoFilaDiseno);
        capaAncho->addWidget(ancho);
    }
    capa->addWidget(frmCampos_, 0, 0, 3, 1);
    capa->addWidget(frmAncho_, 0, 1, 3, 1);

    // File type; the separators show for a delimited file only.
    frmTipoDatos_ = new QGroupBox(QStringLiteral("Tipo de Archivo"), FrmPerson_);
    frmTipoDatos_->setObjectName(QStringLiteral("frmTipoDatos"));
    auto* capaTipo = new QVBoxLayout(frmTipoDatos_);
    OptTipoDatos_[0] = new QRadioButton(QStringLiteral("&Delimitado :"), frmTipoDatos_);
    OptTipoDatos_[0]->setObjectName(QStringLiteral("OptTipoDatos0"));
    OptTipoDatos_[1] = new QRadioButton(QStringLiteral("De &Ancho fijo"), frmTipoDatos_);
    OptTipoDatos_[1]->setObjectName(QStringLiteral("OptTipoDatos1"));
    capaTipo->addWidget(OptTipoDatos_[0]);
    // The separators get a parent of their own, inside the file-type frame. Under the same parent
    // as OptTipoDatos_ they would form one exclusive group with it, and picking a comma would
    // uncheck "Delimitado". The frame is also what muestraDiseno hides for a fixed-width file.
    FrmSeparadores_ = new QGroupBox(frmTipoDatos_);
    FrmSeparadores_->setObjectName(QStringLiteral("FrmSeparadores"));
    auto* capaSep = new QGridLayout(FrmSeparadores_);
    const char* const kSeparadores[] = {"Tabuladores", "Punto y coma (;)", "Coma (,)"};
    for (int i = 0; i < 3; ++i) {
        OptSeparadores_[size_t(i)] = new QRadioButton(QString::fromLatin1(kSeparadores[i]), FrmSeparadores_);
        OptSeparadores_[size_t(i)]->setObjectName(QStringLiteral("OptSeparadores%1").arg(i));
        capaSep->addWidget(OptSeparadores_[size_t(i)], i, 0, 1, 2);
    }
    // A check box takes no part in the exclusivity of the three radio buttons beside it. Its
    // clicks go through MarcaOtroSeparador, and muestraDiseno then shows whatever the layout
    // holds.
    ChkOtroSeparador_ = new QCheckBox(QStringLiteral("Otro"), FrmSeparadores_);
    ChkOtroSeparador_->setObjectName(QStringLiteral("ChkOtroSeparador"));
    capaSep->addWidget(ChkOtroSeparador_, 3, 0);
    ctl::TextBox* separador = caja(kCajaSeparador);
    separador->setParent(FrmSeparadores_);
    separador->setVisible(true);
    separador->setFixedWidth(44);
    capaSep->addWidget(separador, 3, 1);
    capaTipo->addWidget(FrmSeparadores_);
    capaTipo->addWidget(OptTipoDatos_[1]);
    capa->addWidget(frmTipoDatos_, 0, 2);

    auto* calificador = new QHBoxLayout;
    calificador->addWidget(new QLabel(QStringLiteral("Calificador de Texto"), FrmPerson_));
    // The list is created without entries, which is why SSTab1_Click and muestraDiseno both test
    // its count before they select one.
    CmbCalificador_ = new QComboBox(FrmPerson_);
    CmbCalificador_->setObjectName(QStringLiteral("CmbCalificador"));
    CmbCalificador_->setMinimumWidth(60);
    calificador->addWidget(CmbCalificador_);
    capa->addLayout(calificador, 1, 2);
    cmdGrabaCfg_ = new QPushButton(QStringLiteral("<<< &Guardar Configuración >>>"), FrmPerson_);
    cmdGrabaCfg_->setObjectName(QStringLiteral("cmdGrabaCfg"));
    capa->addWidget(cmdGrabaCfg_, 2, 2, Qt::AlignBottom);
    return FrmPerson_;
}

// The signal chosen for each control matters. The layout's check boxes and radio buttons use
// clicked, which setChecked does not emit, so muestraDiseno can set them without calling their
// handlers. The qualifier list and the text boxes also signal changes made by code; their handlers
// ignore those while CargandoConfiguracion is set.
void Frm_Pl_Contarios::conectaPestanaInterfaces() {
    for (size_t i = 0; i < opcionesColector_.size(); ++i)
        connect(opcionesColector_[i], &QRadioButton::toggled, this, [this, i](bool elegida) {
            // A new choice raises toggled twice, once for the button that goes off and once for
            // the one that comes on. Acting on the second alone runs the handler once per choice.
            if (elegida)
                opcionColector_Click(Interfaz(i));
        });
    // One of the pair is enough: the two options exclude each other, so choosing "Conteo 2" also
    // toggles this one.
    connect(optConteo1_, &QRadioButton::toggled, this, [this] { MuestraColector(); });
    for (size_t i = 0; i < chkCampos_.size(); ++i)
        connect(chkCampos_[i], &QCheckBox::clicked, this, [this, i](bool marcado) { chkCampos_Click(int(i), marcado); });
    for (size_t i = 0; i < OptTipoDatos_.size(); ++i)
        connect(OptTipoDatos_[i], &QRadioButton::clicked, this, [this, i] { OptTipoDatos_Click(int(i)); });
    for (size_t i = 0; i < OptSeparadores_.size(); ++i)
        connect(OptSeparadores_[i], &QRadioButton::clicked, this, [this, i] { OptSeparadores_Click(int(i)); });
    connect(ChkOtroSeparador_, &QCheckBox::clicked, this, &Frm_Pl_Contarios::ChkOtroSeparador_Click);
    connect(CmbCalificador_, &QComboBox::currentIndexChanged, this, &Frm_Pl_Contarios::CmbCalificador_Click);
    // The array reports a change in any of its members with its index; disenoEditado drops those
    // that are not part of the layout.
    connect(txtFields_.get(), &ctl::TextBoxArray::change, this, &Frm_Pl_Contarios::disenoEditado);
    connect(cmdGrabaCfg_, &QPushButton::clicked, this, &Frm_Pl_Contarios::cmdGrabaCfg_Click);
    connect(cmdAplicarFiltros_, &QPushButton::clicked, this, &Frm_Pl_Contarios::cmdAplicarFiltros_Click);
}

// ---- Interface choice --------------------------------------------------------------------------

void Frm_Pl_Contarios::MuestraColector() {
    // With no collector checked the label falls back to the personalised text, which carries no
    // count-column line.
    Interfaz elegida = Interfaz::Personalizada;
    for (size_t i = 0; i < opcionesColector_.size(); ++i)
        if (opcionesColector_[i]->isChecked()) {
            elegida = Interfaz(i);
            break;
        }
    lblLector_->setText(textoColector(elegida, optConteo1_->isChecked()));
}

// Takes a fresh copy of what the tab shows, for one call to an exchange hook. The copy is not tied
// to the controls: whatever a hook changes in it reaches the window only if the caller writes it
// back, as cmdAplicarFiltros_Click does with the filter.
PestanaInterfaces Frm_Pl_Contarios::pestanaInterfaces() const {
    PestanaInterfaces t;
    t.interfaz = Interfaz::Symbol;
    for (size_t i = 0; i < opcionesColector_.size(); ++i)
        if (opcionesColector_[i]->isChecked())
            t.interfaz = Interfaz(i);
    t.conteo1 = optConteo1_->isChecked();
    t.txtWhere = txtWhere_->Text();
    t.motivo = TxtMotivo_->Text();
    // "Costo" is a price source of its own, not a list without a code.
    const QString lista = dpdLista_->currentText();
    // A list entry is its name, 100 spaces and its code, so "Minorista", the padding and "0002"
    // give "0002". "Costo" has no such tail and codigoLista would return an empty string for it,
    // so the word itself is passed on.
    t.lista = lista.compare(QLatin1String("Costo"), Qt::CaseInsensitive) == 0 ? lista : codigoLista(lista);
    return t;
}

// Switches the tab between two exclusive modes. With the personalised interface on, its frames
// show and the article filter and count column are out of reach; with it off, the reverse. The
// mode is kept in personalizadaHabilitada_ because muestraDiseno needs it to work out the width
// frame again when the file type changes.
void Frm_Pl_Contarios::HabilitaPersonalizada(bool on) {
    personalizadaHabilitada_ = on;
    cmdGrabaCfg_->setEnabled(on);
    frmCampos_->setEnabled(on);
    frmTipoDatos_->setEnabled(on);
    // Widths need both conditions: in personalised mode with a delimited file, the frame shows but
    // stays disabled.
    frmAncho_->setEnabled(on && planilla_->diseno.tipoDatos[1]);
    cmdAplicarFiltros_->setEnabled(!on);
    txtWhere_->setEnabled(!on);
    FrmPerson_->setVisible(on);
    frmAcumulaen_->setVisible(!on);
    MuestraColector();
}

// Reached through toggled, so a collector checked by code switches the frames just as a click
// does.
void Frm_Pl_Contarios::opcionColector_Click(Interfaz i) {
    // "s.o.s" changes nothing by itself: the next entry into the tab shows
    // the personalised frames for it.
    if (i == Interfaz::Sos)
        MuestraColector();
    else
        HabilitaPersonalizada(i == Interfaz::Personalizada);
}

void Frm_Pl_Contarios::SSTab1_Click(int tab) {
    // Leaving the grid's tab leaves the cell being typed: its count is stored
    // on its line, or refused with a word and the grid shown again.
    if (tab != 0 && !entregaTecleado(Tecleado::Todo)) {
        // Going back to tab 0 cannot start the hand-over again: if the change of tab enters this
        // method once more, the test above lets tab 0 through. The return also keeps the hook
        // below from hearing of a tab that was refused.
        SSTab1_->setCurrentIndex(0);
        return;
    }
    if (tab == 1) {
        // With nothing chosen, the third entry becomes the default, provided the list has one.
        // Selecting it emits currentIndexChanged, so unless a layout is being loaded
        // CmbCalificador_Click also stores index 2 in the sheet's layout.
        if (CmbCalificador_->currentIndex() < 0 && CmbCalificador_->count() > 2)
            CmbCalificador_->setCurrentIndex(2);
        HabilitaPersonalizada(esInterfazPersonalizada(pestanaInterfaces().interfaz));
    }
    // The hook is optional and is told of every accepted change, tab 0 included. It runs after the
    // frames are set and gets a copy of the tab that is dropped afterwards.
    if (intercambio().cambioPestana) {
        PestanaInterfaces t = pestanaInterfaces();
        intercambio().cambioPestana(*planilla_, t, tab);
    }
}

// ---- The personalised layout --------------------------------------------------------------------

void Frm_Pl_Contarios::muestraDiseno(int aMano, bool calificador) {
    Planilla& p = *planilla_;
    const DisenoInterfaz& d = p.diseno;
    const bool previo = p.CargandoConfiguracion;
    // Setting boxes and the list below emits change signals; this flag makes disenoEditado and
    // CmbCalificador_Click ignore them, so the layout is not written back while it is being read.
    // The earlier value is restored at the end, not simply false, so a load already under way
    // stays marked.
    p.CargandoConfiguracion = true;
    for (size_t i = 0; i < chkCampos_.size(); ++i) {
        QCheckBox* c = chkCampos_[i];
        c->setChecked(d.campos[i]);
        // A field that is not exported shows position 0 whatever the layout still holds for it.
        const QChar posicion = d.campos[i] ? d.posiciones[i] : QLatin1Char('0');
        const QString actual = c->text();
        // A caption that already carries its position keeps its form.
        const bool vigente = actual.contains(QStringLiteral(" |")) && actual.endsWith(posicion);
        // The other captions are rewritten only when out of date. A caption with " |" that ends in
        // 3 is kept while its field is third; if the field moves to second place, the ending no
        // longer matches and the text is built anew.
        if (int(i) == aMano)
            c->setText(TextoCampoDiseno(actual, posicion, true));
        else if (!vigente)
            c->setText(TextoCampoDiseno(actual, posicion, false));
    }
    // Set one by one because a layout may have neither type chosen, a state that ordinary clicks
    // on an exclusive group cannot produce.
    for (size_t i = 0; i < OptTipoDatos_.size(); ++i)
        ponOpcionInterfaz(OptTipoDatos_[i], d.tipoDatos[i]);
    OptTipoDatos_[0]->setText(d.tipoDatos[0] ? QStringLiteral("&Delimitado por:") : QStringLiteral("&Delimitado"));
    FrmSeparadores_->setVisible(d.tipoDatos[0]);
    frmAncho_->setEnabled(personalizadaHabilitada_ && d.tipoDatos[1]);
    for (size_t i = 0; i < OptSeparadores_.size(); ++i)
        ponOpcionInterfaz(OptSeparadores_[i], d.separadores[i]);
    ChkOtroSeparador_->setChecked(d.otroSeparador);
    // A box that already shows the right text is left alone, so a redraw raises no needless change
    // in it.
    const auto ponTexto = [this](int indice, const QString& t) {
        if (caja(indice)->Text() != t)
            caja(indice)->setText(t);
    };
    caja(kCajaSeparador)->setEnabled(d.otroSeparador);
    ponTexto(kCajaSeparador, d.separador);
    // The layout keeps eight widths in `anchos` and the ninth, for Ubicación, in a member of its
    // own; hence the separate call after the loop. A width with no value shows as an empty box.
    for (size_t i = 0; i < d.anchos.size(); ++i)
        ponTexto(kPrimeraCajaAncho + int(i), d.anchos[i].value_or(QString()));
    ponTexto(kPrimeraCajaAncho + 8, d.anchoUbicacion.value_or(QString()));
    // An index outside the list leaves the current selection as it is.
    if (calificador && d.calificador >= 0 && d.calificador < CmbCalificador_->count())
        CmbCalificador_->setCurrentIndex(d.calificador);
    p.CargandoConfiguracion = previo;
    // Records the layout the controls now show. disenoEditado and CmbCalificador_Click update it
    // too, as their control already shows the new value and needs no redraw.
    disenoMostrado_ = d;
}

// Carries a typed text straight into the layout. Index 10 is the separator, 11 to 18 go to
// anchos[0] to anchos[7], and 19 is the Ubicación width, so typing in member 15 sets anchos[4].
// Any other member of the array leaves the layout untouched.
void Frm_Pl_Contarios::disenoEditado(int index) {
    Planilla& p = *planilla_;
    if (p.CargandoConfiguracion)
        return;
    // Emptying a width box stores an empty string, which is not the same as a width with no value,
    // though both look alike on screen.
    const QString t = caja(index)->Text();
    if (index == kCajaSeparador)
        p.diseno.separador = t;
    else if (index >= kPrimeraCajaAncho && index < kPrimeraCajaAncho + 8)
        p.diseno.anchos[size_t(index - kPrimeraCajaAncho)] = t;
    else if (index == kPrimeraCajaAncho + 8)
        p.diseno.anchoUbicacion = t;
    else
        return;
    disenoMostrado_ = p.diseno;
}

void Frm_Pl_Contarios::chkCampos_Click(int index, bool marcado) {
    if (planilla_->CargandoConfiguracion)
        return;
    MarcaCampo(planilla_->diseno, index, marcado);
    // All captions are refreshed, not just this one, since a caption depends on the position the
    // layout now gives its field. An unticked field is passed as -1, so its caption follows the
    // ordinary rule.
    muestraDiseno(marcado ? index : -1);
}

void Frm_Pl_Contarios::OptTipoDatos_Click(int index) {
    DisenoInterfaz& d = planilla_->diseno;
    // Both flags are written together, so a click always leaves exactly one type: index 1 gives
    // {false, true}, which hides the separators and enables the widths.
    d.tipoDatos = {index == 0, index == 1};
    muestraDiseno();
}

void Frm_Pl_Contarios::OptSeparadores_Click(int index) {
    EligeSeparador(planilla_->diseno, index);
    muestraDiseno();
}

void Frm_Pl_Contarios::ChkOtroSeparador_Click(bool marcado) {
    MarcaOtroSeparador(planilla_->diseno, marcado);
    // The redraw must come before the focus: it enables the separator box when the layout has the
    // other separator set, and a disabled box cannot take the focus.
    muestraDiseno();
    if (marcado && isVisible())
        caja(kCajaSeparador)->SetFocus();
}

void Frm_Pl_Contarios::CmbCalificador_Click(int index) {
    // The index is -1 when the list has no selection, for instance after it is cleared; that is
    // not stored as a qualifier.
    if (planilla_->CargandoConfiguracion || index < 0)
        return;
    planilla_->diseno.calificador = index;
    disenoMostrado_ = planilla_->diseno;
}

void Frm_Pl_Contarios::cmdGrabaCfg_Click() {
    // The hook is tested first, so without one the cell being typed is not handed over for
    // nothing. If the cell is refused, nothing is saved.
    if (!intercambio().grabaDiseno || !entregaTecleado(Tecleado::Todo))
        return;
    recogeCabecera();
    // A copy, because the hook receives the sheet as well: the layout to save stays fixed whatever
    // happens to the sheet during the call.
    const DisenoInterfaz d = planilla_->diseno;
    intercambio().grabaDiseno(*planilla_, d);
    sincroniza();
}

// ---- Collector filter and shared depots ---------------------------------------------------------

void Frm_Pl_Contarios::cmdAplicarFiltros_Click() {
    if (!intercambio().aplicaFiltros)
        return;
    recogeCabecera();
    // A dialog closed without accepting keeps the filter there was.
    const std::optional<QString> where = EligeFiltrosCarga();
    // Tests whether there is an answer, not whether it has text: an accepted but empty filter
    // still goes to the hook.
    if (!where)
        return;
    // Taken after the dialog has closed. At this point t.txtWhere still holds the old text of the
    // box; the new conditions travel separately, and the box then shows what the hook left in `t`.
    PestanaInterfaces t = pestanaInterfaces();
    intercambio().aplicaFiltros(*planilla_, t, *where);
    txtWhere_->setText(t.txtWhere);
}

void Frm_Pl_Contarios::cmdGuardaDep_Click() {
    // The shared-depot settings change the stock every sheet reads: they are
    // saved only through the exchange's checked save (an administrator, every
    // write checked), and only what is saved reaches the stock. A refused save
    // leaves the sheet's values as they were, and the boxes show them again:
    // what the clerk sees is what the stock is read with.
    if (!intercambio().guardaDepositos)
        return;
    Planilla& p = *planilla_;
    // The hook reads the depots from the sheet, so the new values have to be in place before the
    // call; the old ones are kept for a refusal.
    const QString previo1 = p.txtDepComp1, previo2 = p.txtDepComp2;
    p.txtDepComp1 = txtDepComp1_->text();
    p.txtDepComp2 = txtDepComp2_->text();
    PestanaInterfaces t = pestanaInterfaces();
    if (intercambio().guardaDepositos(p, t)) {
        // The reason code travels in the tab's copy and not in the sheet, so the last one saved is
        // remembered here as the value to return to.
        motivoGuardado_ = TxtMotivo_->Text();
        return;
    }
    // The sheet goes back first and the boxes are then filled from the same saved values, so both
    // agree again.
    p.txtDepComp1 = previo1;
    p.txtDepComp2 = previo2;
    txtDepComp1_->setText(previo1);
    txtDepComp2_->setText(previo2);
    TxtMotivo_->setText(motivoGuardado_);
}

} // namespace counts
