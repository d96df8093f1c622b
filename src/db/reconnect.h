#pragma once
// The reconnect window and its loop: cycles of attempts half a second apart
// until the connection is back or the user gives up ("Cerrar Sistema").
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace db {

// What the loop needs of its window; the Qt window and test fakes implement it.
class ReconnectView {
public:
    virtual ~ReconnectView() = default;
    virtual void setMessage(const QString& text) = 0;
    virtual void setProgress(int percent) = 0;
    virtual void setRetryEnabled(bool enabled) = 0;
    virtual void showModeless() = 0;
    virtual void unload() = 0;
    // The window's public flags, set by its buttons.
    bool Cancelar = false;
    bool Reintentar = false;
};

struct ReconnectHooks {
    std::function<bool()> reintentaConectar;   // silent reopen; true when open
    std::function<bool()> openFlag;            // the database object's gOpenFlag
    std::function<void(int ms)> sleep;         // 500 ms between attempts
    std::function<void()> processEvents;       // pending window messages
};

// Runs cycles of attempts (the first of `cantidadIntentos`, later ones of 10)
// until the connection is back (true) or the user presses "Cerrar Sistema"
// (false unless that very attempt succeeded).
bool reconectaServidor(ReconnectView& view, int cantidadIntentos, const QString& mensaje, const ReconnectHooks& hooks);

// Progress of attempt i of n, rounded half to even as the progress bar took it.
int attemptPercent(int i, int n);

// The program's reconnect window (one instance, loaded when first shown).
class FrmReconectar : public QDialog, public ReconnectView {
    Q_OBJECT
public:
    explicit FrmReconectar(QWidget* parent = nullptr);
    void setMessage(const QString& text) override;
    void setProgress(int percent) override;
    void setRetryEnabled(bool enabled) override;
    void showModeless() override;
    void unload() override;

    QLabel* lblMensaje;
    QProgressBar* prgIntentos;
    QPushButton* CmdReintentar;
    QPushButton* cmdCancelar;
};

// Which window the database objects use; the program's by default, tests
// install their own.
using ReconnectViewFactory = std::function<ReconnectView&()>;
void setReconnectViewFactory(ReconnectViewFactory f);
ReconnectView& reconnectView();

} // namespace db
