#pragma once
// The code box: a type-ahead code field a host window binds to one table of
// the suite. As the user types it lists up to 100 matching rows read through
// a connection of its own; a confirmed code lands in `Codigo` and the one
// signal `CodigoConfirmado` tells the host. Where the user holds the right it
// creates a new row of a lookup table from the typed description, and bound
// to "FECHA" it turns into a date field with a month calendar.
//
// Host's order of use: set gConnString (or ConnString) and Usuario, then
// where needed idLista, Cuenta, SelStartInicial and Buscar; call
// BusquedaDisponible with the table's name; handle CodigoConfirmado and read
// Codigo. The control keeps no global state of the program.
#include "codebox/calendario.h"
#include "codebox/enlace.h"
#include "platform/ado/connection.h"
#include "platform/companion/utiles.h"

#include <QFrame>
#include <QWidget>

#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace core {
class VbError;
}

namespace codebox {

class BusquedaCodigo : public QWidget {
    Q_OBJECT
public:
    explicit BusquedaCodigo(QWidget* parent = nullptr);
    ~BusquedaCodigo() override;

    // Public variables, readable and writable by the host.
    QString Buscar;
    QString TextoIngresado;
    QString Codigo;
    QString CodigoNoConfirmado;
    QString CodigoAnt;
    QString idLista;
    QString Cuenta;
    QString Usuario;
    QString TablaEspecial;
    QString CampoEspecial;
    QString CodigoEspecial;
    bool DeshabilitarBCArticulos = false;
    bool DeshabilitarBCTodos = false;
    QString FechaCalendario;

    // One stored connection text under two names.
    QString gConnString() const { return connString_; }
    void setGConnString(const QString& s) { connString_ = s; }
    QString ConnString() const { return connString_; }
    void setConnString(const QString& s) { connString_ = s; }
    QString Tabla() const { return tabla_; }
    void setTabla(const QString& t) { tabla_ = t; }
    int SelStartInicial() const { return selStartInicial_; }
    void setSelStartInicial(int v) { selStartInicial_ = v; }

    // Binds the control to a table (see enlace.h). Some names write their
    // rewritten form back into `tabla`. False when the control cannot search
    // it; a refused binding leaves the control unbound.
    bool BusquedaDisponible(QString& tabla);
    bool BusquedaDisponible(const QString& tabla) {
        QString t = tabla;
        return BusquedaDisponible(t);
    }
    // Whether direct creation is offered for the bound table and user.
    bool AltaDisponible();
    void AbrirConexion();
    QString sp_Cfg(const QString& campo, QString& valorAux);
    void Busqueda();
    void ObtieneCodigo(bool desdeTxt);
    int TratamientoErrores(const core::VbError& e, int botones = 18, const QString& rutina = {});

    // The calendar (date mode).
    void CargarCalendario();
    void CargarMesAnio();
    void ArmarAlmanaque(int mes, const QString& anio);
    void Seleccionar(int dia, bool asignar);
    int IndCaption(const QString& caption) const;

    // The constituent controls, for the host's layout and for tests.
    QLineEdit* TxtBusqueda() const { return txt_; }
    QListWidget* LstBusqueda() const { return lst_; }
    QToolButton* IMGOK() const { return imgOk_; }
    QToolButton* imgMas() const { return imgMas_; }
    QToolButton* ImgX() const { return imgX_; }
    QFrame* Calendar() const { return calendar_; }
    QComboBox* CmbMes() const { return cmbMes_; }
    QComboBox* CmbAnio() const { return cmbAnio_; }
    QToolButton* OptDia(int i) const { return optDia_[size_t(i)]; }
    // The list row's code as stored with the row (never cut).
    QString codigoDeFila(int fila) const;
    // The description and code columns of the binding.
    QString columnaDescripcion() const { return colDescripcion_; }
    QString columnaCodigo() const { return colCodigo_; }
    QString filtroExtra() const { return filtro_; }
    bool conectado() const { return conectado_; }
    // Runs the creation that the plus image offers (its click, or Yes to the question).
    void crearRegistro();

signals:
    void CodigoConfirmado();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void aplicarAspecto();
    void alCambiarTexto(const QString& texto);
    void alPulsarEnter();
    void alClicLista();
    void alClicDia(int i);
    void alCombo();
    void vaciarYConfirmar(bool vaciarBuscar);
    void restriccionVendedor();
    bool modoFecha() const;
    void desenlazar();

    // Creation steps (busquedacodigo_alta.cpp).
    std::optional<qint64> siguienteNumero(QString* textoAlta);
    void copiarInputs(const QString& nuevoCodigo);

    QString connString_;
    QString tabla_;
    int selStartInicial_ = 0;

    ado::Connection cn_;
    bool conectado_ = false;
    vexalon2::Utiles utiles_;
    QString colDescripcion_, colCodigo_, filtro_;
    int anchoCodigo_ = 0;
    bool saltarBusqueda_ = false;
    bool guardaClic_ = false;

    QLineEdit* txt_ = nullptr;
    QListWidget* lst_ = nullptr;
    QToolButton* imgOk_ = nullptr;
    QToolButton* imgMas_ = nullptr;
    QToolButton* imgX_ = nullptr;
    QFrame* calendar_ = nullptr;
    QComboBox* cmbMes_ = nullptr;
    QComboBox* cmbAnio_ = nullptr;
    std::array<QToolButton*, 42> optDia_{};
    std::array<QLabel*, 7> lblDesc_{};
    QButtonGroup* grupoDias_ = nullptr;
};

} // namespace codebox
