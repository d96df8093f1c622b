#pragma once
// What the database object needs of the login window: the four boxes it
// fills and reads back, the platform combo and the window's answer. The
// program's own window derives from LoginWindow and is installed with
// setLoginWindowFactory; until then (and in tests) the window is this plain
// holder of values, which the UI port runs under the name "frmAcceso" so a
// test can play the user on it.
#include "platform/ui/uiport.h"

#include <QString>

#include <functional>

namespace db {

class LoginWindow : public ui::ModalWindow {
public:
    QString windowName() const override { return QStringLiteral("frmAcceso"); }
    QWidget* widget() override { return nullptr; }

    // Called before the caller fills the boxes and after it has read them.
    // A freshly loaded window has not been accepted.
    // Unloading forgets the typed password.
    virtual void load() { aceptar_ = false; }
    virtual void unload() { password_.clear(); }

    virtual QString TxtDbName() const { return dbName_; }
    virtual void setTxtDbName(const QString& v) { dbName_ = v; }
    virtual QString TxtServidor() const { return servidor_; }
    virtual void setTxtServidor(const QString& v) { servidor_ = v; }
    virtual QString TxtUserId() const { return userId_; }
    virtual void setTxtUserId(const QString& v) { userId_ = v; }
    virtual QString TxtUserPassword() const { return password_; }
    virtual void setTxtUserPassword(const QString& v) { password_ = v; }
    // 0 SQL Server, 1 Oracle.
    virtual int CboPlataformaDB() const { return plataforma_; }
    virtual void setCboPlataformaDB(int index) { plataforma_ = index; }
    // True after "Conectar", false after "Cancelar".
    virtual bool Aceptar() const { return aceptar_; }
    virtual void setAceptar(bool v) { aceptar_ = v; }

private:
    QString dbName_, servidor_, userId_, password_;
    int plataforma_ = 0;
    bool aceptar_ = false;
};

// The window the database objects show; the program installs its own.
using LoginWindowFactory = std::function<LoginWindow&()>;
void setLoginWindowFactory(LoginWindowFactory f);
LoginWindow& loginWindow();

// The server login a program derives from the database name (its settings,
// or the suite's convention of a login named after the database). With one
// installed, the login window asks the person for his own user and
// password, never showing the derived server login as if it were his; the
// server login follows the database chosen there.
struct LoginServidor {
    QString usuario, clave;
};
using LoginServidorDerivado = std::function<LoginServidor(const QString& base)>;
void setLoginServidorDerivado(LoginServidorDerivado f);
// The one installed (empty when none).
LoginServidorDerivado loginServidorDerivado();

} // namespace db
