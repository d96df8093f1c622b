// Several workstations on one database, each its own process: a lock whose
// holder was killed is free, and of two clerks who open it at once one gets
// it; a workstation killed while it takes a lock leaves nothing half
// written; a frozen closing neither keeps the number book
// nor its transaction for ever, a clerk who meets a closing under way is told
// who runs it, and the loser of two closings of one sheet is told which
// workstation holds it; a closing killed at any instant leaves all or nothing.
#include "counts/cierre.h"
#include "counts/frmplcontarios_logica.h"

#include "app/settings.h"
#include "db/sesiones.h"
#include "lookup/clscons3.h"
#include "planilla_fixture.h"
#include "platform/ado/errors.h"
#include "platform/ui/scriptedport.h"
#include "support/corte_sesion.h"
#include "support/papeles.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using planillatest::cod25;

QString envEstacion(const char* n) { return qEnvironmentVariable(n); }

void diceEstacion(const QString& linea) {
    std::fputs((linea + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The child's side: the database the parent made, opened as the program does.
bool abreEstacion() {
    ado::EngineSettings s = settingstest::BaseDePrueba::motorHeredado();
    if (qEnvironmentVariableIsSet("PAPEL_INACTIVO_MS"))
        s.postgresIdleInTransactionMs = envEstacion("PAPEL_INACTIVO_MS").toInt();
    if (qEnvironmentVariableIsSet("PAPEL_PERDIDA_MS"))
        s.postgresLostLinkMs = envEstacion("PAPEL_PERDIDA_MS").toInt();
    ado::setEngineSettings(s);
    app::gUsuarioLogeado = QStringLiteral("CLARA");
    app::gUNegocio = QStringLiteral("   1");
    return settingstest::BaseDePrueba::abreHeredada();
}

// The child's workstation once its database is open: a screen that answers
// only what it is told to (anything else silently) and a sheet of
// PAPEL_EQUIPO|CLARA.
struct PuestoHijo {
    ui::ScriptedPort port;
    ui::PortGuard guard{port};
    ctl::FlexGrid grilla;
    counts::Planilla planilla{grilla};
    PuestoHijo() {
        port.onUnexpected = [](const QString&) {};
        planilla.Equipo = envEstacion("PAPEL_EQUIPO");
    }
};

// Takes the lock of PAPEL_PLANILLA as PAPEL_EQUIPO|CLARA and says how it
// went (with PAPEL_TOMA_CONTROL, from whoever holds it, as an administrator
// who chose to take it over); with PAPEL_QUEDA it then stays, holding it,
// until it is killed.
const bool kPapelBloquea = testsupport::registraPapel("bloquea", [] {
    if (!abreEstacion())
        return 2;
    PuestoHijo puesto;
    counts::Planilla& p = puesto.planilla;
    p.BloqueoTomado = qEnvironmentVariableIsSet("PAPEL_TOMA_CONTROL");
    QString holder;
    diceEstacion(p.TomaBloqueo(envEstacion("PAPEL_PLANILLA").toLongLong(), &holder) ? QStringLiteral("TOMADO")
                                                                          : QStringLiteral("RECHAZADO ") + holder);
    while (qEnvironmentVariableIsSet("PAPEL_QUEDA"))
        QThread::msleep(200);
    return 0;
});

// Opens sheets as the window does (the lock tested, then taken) as
// PAPEL_EQUIPO|CLARA, one for each line "<sheet> <instant>" of its standard
// input, at that instant (milliseconds since the epoch), so that two of them
// try at once; says "LISTO" once connected, then "TOMADO <sheet>" or
// "RECHAZADO <sheet> <the holder it was told>".
const bool kPapelCompite = testsupport::registraPapel("compite", [] {
    if (!abreEstacion())
        return 2;
    PuestoHijo puesto;
    counts::Planilla& p = puesto.planilla;
    diceEstacion(QStringLiteral("LISTO"));
    std::string linea;
    while (std::getline(std::cin, linea)) {
        const QStringList partes = QString::fromStdString(linea).split(QLatin1Char(' '));
        if (partes.size() != 2)
            continue;
        const qint64 n = partes.at(0).toLongLong();
        const qint64 cuando = partes.at(1).toLongLong();
        while (QDateTime::currentMSecsSinceEpoch() + 2 < cuando)
            QThread::msleep(1);
        while (QDateTime::currentMSecsSinceEpoch() < cuando) {
        }
        puesto.port.clear();
        p.BloqueoTomado = false;
        p.IdInventario = QString::number(n);
        QString holder;
        const bool tomado = !p.EstaBloqueado() && p.TomaBloqueo(n, &holder);
        for (const ui::Shown& m : puesto.port.shown())
            if (holder.isEmpty() && m.kind == ui::Shown::Message)
                holder = m.text.section(QStringLiteral("El usuario: "), 1).section(QStringLiteral(", esta modificando"), 0, 0);
        diceEstacion(tomado ? QStringLiteral("TOMADO %1").arg(n) : QStringLiteral("RECHAZADO %1 %2").arg(n).arg(holder));
    }
    return 0;
});

// On the embedded engine a statement of the child can stop it where it
// stands: a trigger that calls parada('<where>') has it say "PARADO <where>"
// and stop itself (SIGSTOP), in the middle of the statement.
void paradaEnSentencia(sqlite3_context* contexto, int, sqlite3_value** valores) {
    diceEstacion(QStringLiteral("PARADO ")
                 + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(valores[0]))));
    ::raise(SIGSTOP);
    sqlite3_result_null(contexto);
}

// Opens and closes PAPEL_PLANILLA of depot PAPEL_DEPOSITO at PAPEL_EQUIPO;
// stops itself (SIGSTOP) at the first status text that starts with
// PAPEL_PARA_EN, saying "PARADO <server session>" first, or where a trigger
// calls parada() (see above).
const bool kPapelCierra = testsupport::registraPapel("cierra", [] {
    if (!abreEstacion())
        return 2;
    {
        const QVariant h = db::gBaseDatos().gCnn.database().driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            sqlite3_create_function(*static_cast<sqlite3* const*>(h.constData()), "parada", 1, SQLITE_UTF8, nullptr,
                                    paradaEnSentencia, nullptr, nullptr);
    }
    PuestoHijo puesto;
    puesto.port.answer(ui::Yes).answer(ui::Yes).answer(ui::OK).answer(ui::OK).answer(ui::OK);
    counts::Planilla& p = puesto.planilla;
    p.IdInventario = envEstacion("PAPEL_PLANILLA");
    p.IdDeposito = envEstacion("PAPEL_DEPOSITO");
    p.Fecha = QStringLiteral("31/01/2024");
    if (!p.TomaBloqueo(p.IdInventario.toLongLong()))
        return 3;
    QSqlQuery q(db::gBaseDatos().gCnn.database());
    const QString sesion = q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next() ? q.value(0).toString() : QString();
    const QString paraEn = envEstacion("PAPEL_PARA_EN");
    bool parado = false;
    counts::OpcionesCierre o;
    o.estado = [&](const QString& t) {
        if (parado || paraEn.isEmpty() || !t.startsWith(paraEn))
            return;
        parado = true;
        diceEstacion(QStringLiteral("PARADO ") + sesion);
        ::raise(SIGSTOP);
    };
    // With PAPEL_A_LAS (milliseconds since the epoch) it closes at that
    // instant, so that two workstations close at once.
    if (qEnvironmentVariableIsSet("PAPEL_A_LAS")) {
        const qint64 cuando = envEstacion("PAPEL_A_LAS").toLongLong();
        while (QDateTime::currentMSecsSinceEpoch() + 2 < cuando)
            QThread::msleep(1);
        while (QDateTime::currentMSecsSinceEpoch() < cuando) {
        }
    }
    const bool cerrado = counts::CerrarPlanilla(p, o);
    QStringList dichos;
    for (const ui::Shown& m : puesto.port.shown())
        if (m.icon != ui::Icon::Question)
            dichos << m.text;
    diceEstacion(QStringLiteral("CERRADO ") + (cerrado ? QStringLiteral("1") : QStringLiteral("0 ") + dichos.join(QLatin1Char('|')).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
    return 0;
});

// Runs PAPEL_SENTENCIA in a transaction of its own, says "RETIENE" and
// holds what it wrote PAPEL_MS milliseconds (until it is killed, without
// it) before it commits and says "SOLTADO".
const bool kPapelRetiene = testsupport::registraPapel("retiene", [] {
    if (!abreEstacion())
        return 2;
    ado::Connection& cn = db::gBaseDatos().gCnn;
    cn.BeginTrans();
    cn.Execute(envEstacion("PAPEL_SENTENCIA"), nullptr, ado::adExecuteNoRecords);
    diceEstacion(QStringLiteral("RETIENE"));
    if (!qEnvironmentVariableIsSet("PAPEL_MS"))
        for (;;)
            QThread::msleep(200);
    QThread::msleep(static_cast<unsigned long>(envEstacion("PAPEL_MS").toLong()));
    cn.CommitTrans();
    diceEstacion(QStringLiteral("SOLTADO"));
    return 0;
});

// Consolidates the open sheets of depot 1 dated 31/01/2024 at PAPEL_EQUIPO
// (the stock read at that date); stops itself (SIGSTOP) when it reaches the
// stock of the merged lines, the sheets marked and their counts summed,
// saying "PARADO" first; at the end says "CONSOLIDADO <new sheet>", or
// "CONSOLIDADO 0" when it failed.
const bool kPapelConsolida = testsupport::registraPapel("consolida", [] {
    if (!abreEstacion())
        return 2;
    lookup::instalaVentanaLista([](lookup::DatosVentanaLista& v) {
        v.ValorDevuelto = vb::Value(QStringLiteral("31/01/2024"));
        v.Valores = lookup::Coleccion(QList<vb::Value>{vb::Value(QStringLiteral("   1"))});
    });
    PuestoHijo puesto;
    puesto.port.answerInput(QString());
    counts::OpcionesConsolidado o;
    o.hoy = [] { return QDate(2024, 3, 1); };
    bool parado = false;
    o.estado = [&](const QString& t) {
        if (parado || !t.startsWith(QStringLiteral("Actualizando diferencia")))
            return;
        parado = true;
        diceEstacion(QStringLiteral("PARADO"));
        ::raise(SIGSTOP);
    };
    const bool hecho = counts::CierreConsolidado(puesto.planilla, o);
    diceEstacion(QStringLiteral("CONSOLIDADO ") + (hecho ? puesto.planilla.IdInventario : QStringLiteral("0")));
    return 0;
});

// A link between workstations and the server that can go as a network
// does when a workstation loses its power or its cable: it stops carrying
// anything, and the server's end of every link it carries vanishes without
// a word (no FIN, no RST), so the server hears nothing more, not even that
// the workstation went. The workstations' ends stay open.
class Relevo {
public:
    Relevo(const QString& host, int puerto) {
        destino_.sin_family = AF_INET;
        destino_.sin_port = htons(uint16_t(puerto));
        ::inet_pton(AF_INET, host.toLatin1().constData(), &destino_.sin_addr);
        escucha_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        if (escucha_ < 0 || ::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escucha_, 8) != 0
            || ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &largo) != 0)
            return;
        puerto_ = ntohs(a.sin_port);
        hilo_ = std::thread([this] { corre(); });
    }
    ~Relevo() {
        detiene();
        for (const auto& [estacion, servidor] : pares_) {
            if (estacion >= 0)
                ::close(estacion);
            if (servidor >= 0)
                ::close(servidor);
        }
        if (escucha_ >= 0)
            ::close(escucha_);
    }
    int puerto() const { return puerto_; }
    // Stops carrying and lets the server's ends vanish; false when this
    // system does not let a link go without a word (it takes CAP_NET_ADMIN).
    bool corta() {
        detiene();
        for (auto& par : pares_) {
            if (par.second < 0)
                continue;
            const int reparar = 1;
            if (::setsockopt(par.second, IPPROTO_TCP, TCP_REPAIR, &reparar, sizeof reparar) != 0)
                return false;
            ::close(par.second);   // in repair mode the close sends nothing
            par.second = -1;
        }
        return true;
    }

private:
    void detiene() {
        fin_ = true;
        if (hilo_.joinable())
            hilo_.join();
    }
    void corre() {
        char buf[16384];
        while (!fin_) {
            std::vector<pollfd> fds{{escucha_, POLLIN, 0}};
            for (const auto& [estacion, servidor] : pares_) {
                fds.push_back({estacion, POLLIN, 0});
                fds.push_back({servidor, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int estacion = ::accept(escucha_, nullptr, nullptr);
                const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
                if (estacion >= 0 && servidor >= 0
                    && ::connect(servidor, reinterpret_cast<const sockaddr*>(&destino_), sizeof destino_) == 0)
                    pares_.emplace_back(estacion, servidor);
                continue;
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                auto& par = pares_[(i - 1) / 2];
                if (fds[i].fd < 0 || par.first < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const int hacia = fds[i].fd == par.first ? par.second : par.first;
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    ::send(hacia, buf, size_t(n), MSG_NOSIGNAL);
                } else {
                    // One end closed its link: so does the relay.
                    ::close(par.first);
                    ::close(par.second);
                    par = {-1, -1};
                }
            }
        }
    }

    sockaddr_in destino_{};
    int escucha_ = -1;
    int puerto_ = 0;
    std::atomic<bool> fin_{false};
    std::vector<std::pair<int, int>> pares_;   // workstation's end, server's end
    std::thread hilo_;
};

class Estaciones : public planillatest::PlanillaEnMotores {
protected:
    void SetUp() override {
        PlanillaEnMotores::SetUp();
        if (!listo())
            return;
        app::gUNegocio = QStringLiteral("   1");
        sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'MotivoStockInventario', '2')"));
        sql(QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('   2', 'Inventario')"));
        sql(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                           "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('AJP', 1, 'STOCK', 'X', 1, 1, 7, 1, 99999999)"));
        p_->Equipo = QStringLiteral("CAJA1");
    }
    void TearDown() override {
        app::gUNegocio.clear();
        PlanillaEnMotores::TearDown();
    }
    bool pg() const { return GetParam() == sql::Engine::PostgreSQL; }

    QProcessEnvironment entorno(const QString& equipo, qint64 planilla) const {
        QProcessEnvironment e;
        bd_.paraOtroProceso(e);
        e.insert(QStringLiteral("PAPEL_EQUIPO"), equipo);
        e.insert(QStringLiteral("PAPEL_PLANILLA"), QString::number(planilla));
        return e;
    }
    // CAJA2 closing sheet `n` of depot `deposito`, stopping itself at the
    // first status text that starts with `paraEn` (when given).
    QProcessEnvironment entornoCierre(qint64 n, const QString& deposito, const QString& paraEn = {}) const {
        QProcessEnvironment e = entorno(QStringLiteral("CAJA2"), n);
        e.insert(QStringLiteral("PAPEL_DEPOSITO"), deposito);
        if (!paraEn.isEmpty())
            e.insert(QStringLiteral("PAPEL_PARA_EN"), paraEn);
        return e;
    }
    // Stock postings keep their accounting entries: the motive's account
    // and the articles' inventory account.
    void conAsientos() {
        sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'AsientosXStock', 'SI')"));
        sql(QStringLiteral("UPDATE V_TA_MOTIVOSTOCK SET CUENTACONTABLE = '5.1.1'"));
        sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTACONTABLEC = '1.1.5'"));
    }
    // A sheet of one depot with a difference on each of its articles.
    void planilla(qint64 n, const QString& deposito, std::initializer_list<const char*> articulos) {
        cabecera(n, deposito);
        for (const char* a : articulos)
            linea(n, QString::fromLatin1(a), 10, 7);
    }
    void nativo(const QString& s) {
        QSqlQuery q(db::gBaseDatos().gCnn.database());
        ASSERT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
    }
    // Waits until a condition holds, up to `ms`, looking every `cada`.
    template <class F>
    static bool hasta(F&& f, int ms = 20000, int cada = 100) {
        QElapsedTimer reloj;
        reloj.start();
        while (!f()) {
            if (reloj.elapsed() > ms)
                return false;
            QThread::msleep(cada);
        }
        return true;
    }
    bool sesionViva(const QString& pid) const {
        return numero(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1").arg(pid.toLongLong())) > 0;
    }
    bool cerrar(qint64 n, const QString& deposito) {
        p_->IdInventario = QString::number(n);
        p_->IdDeposito = deposito;
        p_->Fecha = QStringLiteral("31/01/2024");
        return counts::CerrarPlanilla(*p_);
    }
    // The texts shown so far but the closing's confirmation questions.
    QStringList textos() {
        QStringList t;
        for (const ui::Shown& m : mensajes())
            if (m.icon != ui::Icon::Question)
                t << m.text;
        return t;
    }
    double libro() const { return numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP'")); }
    QString estado(qint64 n) const {
        const QString w = QStringLiteral(" FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n);
        return QStringLiteral("%1|%2|%3")
            .arg(numero(QStringLiteral("SELECT FINALIZADA") + w) != 0 ? 1 : 0)
            .arg(numero(QStringLiteral("SELECT CONSOLIDADO") + w))
            .arg(valor(QStringLiteral("SELECT AJUSTESTOCK") + w).text().trimmed());
    }
    double filasAjuste(const QString& sucNroLetra) const {
        return numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '%1'").arg(sucNroLetra));
    }
};

// Closings run at once need a server: the embedded engine lets one writer
// in at a time.
class EstacionesServidor : public Estaciones {};

const QString kNoPuedeCaja2 = QStringLiteral("El usuario: CAJA2|CLARA, esta modificando este comprobante!\r\nNo puede modificarlo!");
const QString kAvisoErrorStockEstacion = QStringLiteral("Se produjo un error al grabar el movimiento de stock");

TEST_P(Estaciones, TheLockOfAKilledWorkstationIsFreeAndOnlyOneOfTwoOthersTakesIt) {
    ASSERT_TRUE(listo());
    {
        testsupport::OtraEstacion caja2("bloquea", [&] {
            auto e = entorno(QStringLiteral("CAJA2"), 15);
            e.insert(QStringLiteral("PAPEL_QUEDA"), QStringLiteral("1"));
            return e;
        }());
        ASSERT_EQ(caja2.espera(QStringLiteral("TOMADO")), QStringLiteral("TOMADO")) << caja2.errores().toStdString();

        // While it runs the sheet is its own.
        p_->IdInventario = QStringLiteral("15");
        ui_->answer(ui::OK);
        EXPECT_TRUE(p_->EstaBloqueado());
        EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(), kNoPuedeCaja2.toStdString());
        EXPECT_FALSE(p_->TomaBloqueo(15));
        EXPECT_EQ(duenoDe(15), QStringLiteral("CAJA2|CLARA"));
        caja2.mata();
    }
    // Killed, it holds nothing: the sheet opens without a word. The server
    // may take a moment to see the session gone.
    p_->IdInventario = QStringLiteral("15");
    ASSERT_TRUE(hasta([&] {
        ado::Recordset rs = db::gBaseDatos().gCnn.Execute(counts::sqlLeeSesionBloqueo(15));
        return !rs.Eof() && db::vidaSesion(db::gBaseDatos().gCnn, rs.Fields(1).Value().text()) == db::VidaSesion::Terminada;
    }));
    EXPECT_FALSE(p_->EstaBloqueado());
    EXPECT_TRUE(textos().isEmpty());
    EXPECT_EQ(p_->IdInventario, QStringLiteral("15"));
    EXPECT_TRUE(p_->TomaBloqueo(15));
    EXPECT_EQ(duenoDe(15), QStringLiteral("CAJA1|CLARA"));

    // Sheet 16 of a killed workstation, wanted by two others at once: one
    // gets it, the other is told who has it.
    {
        testsupport::OtraEstacion caja2("bloquea", [&] {
            auto e = entorno(QStringLiteral("CAJA2"), 16);
            e.insert(QStringLiteral("PAPEL_QUEDA"), QStringLiteral("1"));
            return e;
        }());
        ASSERT_EQ(caja2.espera(QStringLiteral("TOMADO")), QStringLiteral("TOMADO"));
        caja2.mata();
    }
    ASSERT_TRUE(hasta([&] {
        ado::Recordset rs = db::gBaseDatos().gCnn.Execute(counts::sqlLeeSesionBloqueo(16));
        return !rs.Eof() && db::vidaSesion(db::gBaseDatos().gCnn, rs.Fields(1).Value().text()) == db::VidaSesion::Terminada;
    }));
    // Both stay running: a winner that ended would leave a free sheet again.
    const auto queda = [&](const char* equipo) {
        auto e = entorno(QString::fromLatin1(equipo), 16);
        e.insert(QStringLiteral("PAPEL_QUEDA"), QStringLiteral("1"));
        return e;
    };
    testsupport::OtraEstacion caja3("bloquea", queda("CAJA3"));
    testsupport::OtraEstacion caja4("bloquea", queda("CAJA4"));
    const QStringList dichos{caja3.espera(QString()), caja4.espera(QString())};
    EXPECT_EQ(dichos.filter(QStringLiteral("TOMADO")).size(), 1) << dichos.join(QLatin1Char(',')).toStdString();
    const QString ganador = duenoDe(16);
    EXPECT_TRUE(ganador == QStringLiteral("CAJA3|CLARA") || ganador == QStringLiteral("CAJA4|CLARA")) << ganador.toStdString();
    EXPECT_EQ(dichos.filter(QStringLiteral("RECHAZADO ") + ganador).size(), 1) << dichos.join(QLatin1Char(',')).toStdString();
}

// The same clerk's program open twice on one computer: the owner text is
// one, but leaving a sheet, starting a new one or closing the window frees
// only this workstation's locks; the other's sheet stays its own, with its
// session beside it.
TEST_P(Estaciones, FreeingTheLocksSparesTheSameClerksOtherWorkstation) {
    ASSERT_TRUE(listo());
    testsupport::OtraEstacion otra("bloquea", [&] {
        auto e = entorno(QStringLiteral("CAJA1"), 20);
        e.insert(QStringLiteral("PAPEL_QUEDA"), QStringLiteral("1"));
        return e;
    }());
    ASSERT_EQ(otra.espera(QStringLiteral("TOMADO")), QStringLiteral("TOMADO")) << otra.errores().toStdString();
    const auto sesionDe = [&](qint64 n) {
        return valor(QStringLiteral("SELECT SESION FROM AUX_BLOQUEO_SESION WHERE TC = 'INVE' AND NUMERO = '%1'")
                         .arg(counts::numeroBloqueo(n)))
            .text();
    };
    const QString suya = sesionDe(20);
    ASSERT_FALSE(suya.isEmpty());
    const auto casos = {
        std::pair{"LiberaBloqueos", std::function<void()>([&] { p_->LiberaBloqueos(); })},
        std::pair{"CANCELAR", std::function<void()>([&] {
                      ASSERT_TRUE(db::gBaseDatos().EjecutaConsultaSQL(
                          counts::sqlBorraBloqueos(p_->duenoBloqueo(), p_->sesionParaLiberar())));
                  })},
    };
    for (const auto& [nombre, libera] : casos) {
        SCOPED_TRACE(nombre);
        ASSERT_TRUE(p_->TomaBloqueo(21));
        libera();
        EXPECT_TRUE(duenoDe(21).isEmpty());
        EXPECT_EQ(duenoDe(20), QStringLiteral("CAJA1|CLARA"));
        EXPECT_EQ(sesionDe(20), suya);
    }
    otra.mata();
}

// Fifty times over, the holder of a sheet is killed and two other clerks
// open it at once: one holds it, with its session behind it, and the other
// is told who. The winner of a round is the killed holder of the next.
TEST_P(Estaciones, TwoClerksOpeningADeadHoldersSheetAtOnceLeaveOneHolderEachTime) {
    ASSERT_TRUE(listo());
    constexpr qint64 n = 40;
    constexpr int kRondas = 50;
    struct Oficinista {
        QString dueno;
        std::unique_ptr<testsupport::OtraEstacion> estacion;
        bool conectado = false;
        bool listo() {
            conectado = conectado || estacion->espera(QStringLiteral("LISTO")) == QStringLiteral("LISTO");
            return conectado;
        }
    };
    int cajas = 1;
    const auto nuevo = [&] {
        const QString equipo = QStringLiteral("CAJA%1").arg(++cajas);
        return Oficinista{equipo + QStringLiteral("|CLARA"),
                          std::make_unique<testsupport::OtraEstacion>("compite", entorno(equipo, n))};
    };
    const auto enUnMomento = [] { return QString::number(QDateTime::currentMSecsSinceEpoch() + 20); };
    ado::Connection& cn = db::gBaseDatos().gCnn;
    const auto sesionDelBloqueo = [&] {
        ado::Recordset rs = cn.Execute(counts::sqlLeeSesionBloqueo(n));
        return rs.Eof() ? QStringList() : QStringList{rs.Fields(0).Value().text(), rs.Fields(1).Value().text()};
    };

    const auto duenoActual = [&] {
        ado::Recordset rs = cn.Execute(counts::sqlLeeBloqueo(n));
        return rs.Eof() ? QString() : rs.Fields(0).Value().text();
    };

    Oficinista titular = nuevo();
    ASSERT_TRUE(titular.listo()) << titular.estacion->errores().toStdString();
    titular.estacion->escribe(QStringLiteral("%1 0").arg(n));
    ASSERT_EQ(titular.estacion->espera(QStringLiteral("TOMADO")), QStringLiteral("TOMADO 40"));
    // Each round ends one clerk: those that replace it start a few rounds
    // ahead, so that no round waits for one to connect.
    Oficinista otros[2] = {nuevo(), nuevo()};
    std::deque<Oficinista> reserva;
    for (int i = 0; i < 3; ++i)
        reserva.push_back(nuevo());
    for (int ronda = 1; ronda <= kRondas; ++ronda) {
        SCOPED_TRACE(ronda);
        titular.estacion->mata();
        ASSERT_TRUE(otros[0].listo() && otros[1].listo());
        ASSERT_TRUE(hasta(
            [&] {
                const QStringList s = sesionDelBloqueo();
                return s.size() == 2 && db::vidaSesion(cn, s.at(1)) == db::VidaSesion::Terminada;
            },
            20000, 5));
        const QString cuando = enUnMomento();
        for (Oficinista& o : otros)
            o.estacion->escribe(QStringLiteral("%1 %2").arg(n).arg(cuando));
        const QStringList dichos{otros[0].estacion->espera(QString()), otros[1].estacion->espera(QString())};
        const int ganador = dichos.at(0).startsWith(QStringLiteral("TOMADO")) ? 0 : 1;
        const QString dueno = otros[ganador].dueno;
        const QString tomado = QStringLiteral("TOMADO 40");
        const QString rechazado = QStringLiteral("RECHAZADO 40 ") + dueno;
        ASSERT_EQ(dichos.join(QLatin1Char(',')).toStdString(),
                  (ganador == 0 ? tomado + QLatin1Char(',') + rechazado : rechazado + QLatin1Char(',') + tomado).toStdString());
        ASSERT_EQ(duenoActual().toStdString(), dueno.toStdString());
        const QStringList sesion = sesionDelBloqueo();
        ASSERT_EQ(sesion.value(0).toStdString(), dueno.toStdString());
        ASSERT_EQ(db::vidaSesion(cn, sesion.value(1)), db::VidaSesion::Viva);
        titular = std::move(otros[ganador]);
        otros[ganador] = std::move(reserva.front());
        reserva.pop_front();
        reserva.push_back(nuevo());
    }
}

// A workstation killed between writing a lock row and the session behind
// it leaves no lock that nobody can free: a free sheet stays free, and a
// dead holder's sheet stays the dead holder's, which is as free. The
// session write is kept waiting there: on the server behind a lock of its
// table, on the embedded engine in a trigger that keeps it busy.
TEST_P(Estaciones, AWorkstationKilledWhileTakingALockLeavesNothingHalfWritten) {
    ASSERT_TRUE(listo());
    ado::Connection& cn = db::gBaseDatos().gCnn;
    QStringList muerta = db::identidadSesion(cn).split(QLatin1Char(':'));
    ASSERT_GE(muerta.size(), 3);
    muerta.last() = QString::number(muerta.last().toLongLong() + 1);   // another start of this session or process

    db::DB_Dll otra;
    QSqlDatabase sonda;
    if (pg()) {
        ASSERT_TRUE(bd_.abre(otra));
    } else {
        sonda = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sonda_escritor"));
        sonda.setDatabaseName(ado::sqliteDatabasePath(bd_.base));
        sonda.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        ASSERT_TRUE(sonda.open());
    }
    // Whether a workstation is inside its session write; on the server,
    // its server process.
    qint64 procesoServidor = 0;
    const auto escribiendoSesion = [&] {
        if (pg()) {
            QSqlQuery q(otra.gCnn.database());
            if (q.exec(QStringLiteral("SELECT pid FROM pg_locks WHERE NOT granted AND relation = to_regclass('aux_bloqueo_sesion')"))
                && q.next())
                procesoServidor = q.value(0).toLongLong();
            return procesoServidor != 0;
        }
        // Busy for a while: the other statements of a take are quick.
        for (int i = 0; i < 3; ++i) {
            QSqlQuery q(sonda);
            if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                q.exec(QStringLiteral("ROLLBACK"));
                return false;
            }
            QThread::msleep(150);
        }
        return true;
    };

    struct Caso {
        qint64 planilla;
        bool deUnMuerto;
    };
    for (const Caso& c : {Caso{41, false}, Caso{42, true}}) {
        SCOPED_TRACE(c.planilla);
        if (c.deUnMuerto) {
            bloqueo(c.planilla, QStringLiteral("CAJA9|CLARA"));
            sql(QStringLiteral("INSERT INTO AUX_BLOQUEO_SESION (TC, SUCURSAL, NUMERO, LETRA, USUARIO, SESION) VALUES "
                               "('INVE', '0000', '%1', 'X', 'CAJA9|CLARA', '%2')")
                    .arg(counts::numeroBloqueo(c.planilla), muerta.join(QLatin1Char(':'))));
        }
        QSqlQuery reten(pg() ? otra.gCnn.database() : QSqlDatabase());
        if (pg()) {
            ASSERT_TRUE(reten.exec(QStringLiteral("BEGIN")));
            ASSERT_TRUE(reten.exec(QStringLiteral("LOCK TABLE aux_bloqueo_sesion IN EXCLUSIVE MODE")));
        } else {
            nativo(QStringLiteral("CREATE TRIGGER ocupa_sesion BEFORE INSERT ON AUX_BLOQUEO_SESION BEGIN "
                                  "SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                  "WHERE x < 400000000) SELECT x FROM c); END"));
        }
        procesoServidor = 0;
        {
            testsupport::OtraEstacion caja2("bloquea", entorno(QStringLiteral("CAJA2"), c.planilla));
            ASSERT_TRUE(hasta(escribiendoSesion)) << caja2.errores().toStdString();
            caja2.mata();
        }
        if (pg()) {
            ASSERT_TRUE(reten.exec(QStringLiteral("ROLLBACK")));
            ASSERT_TRUE(hasta([&] { return !sesionViva(QString::number(procesoServidor)); }));
        } else {
            nativo(QStringLiteral("DROP TRIGGER ocupa_sesion"));
        }
        p_->IdInventario = QString::number(c.planilla);
        EXPECT_FALSE(p_->EstaBloqueado());
        EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(p_->TomaBloqueo(c.planilla));
        EXPECT_EQ(duenoDe(c.planilla).toStdString(), "CAJA1|CLARA");
    }
    if (pg()) {
        otra.gCnn.Close();
    } else {
        sonda.close();
        sonda = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sonda_escritor"));
    }
}

// Whether a recorded session still runs: this one does; one whose process
// id was handed out again (another start), or of a machine started again,
// does not; another machine's process cannot be looked at from here.
TEST_P(Estaciones, ARecordedSessionIsAliveOnlyWhileItsOwnProcessOrServerSessionRuns) {
    ASSERT_TRUE(listo());
    ado::Connection& cn = db::gBaseDatos().gCnn;
    const QString propia = db::identidadSesion(cn);
    ASSERT_FALSE(propia.isEmpty());
    QStringList p = propia.split(QLatin1Char(':'));
    const auto con = [&](int i, const QString& v) {
        QStringList q = p;
        q[i] = v;
        return q.join(QLatin1Char(':'));
    };
    struct Caso {
        QString sesion;
        db::VidaSesion vida;
    };
    std::vector<Caso> casos{{propia, db::VidaSesion::Viva}, {QStringLiteral("basura"), db::VidaSesion::Desconocida}};
    if (pg()) {
        casos.push_back({con(2, QString::number(p[2].toLongLong() + 1)), db::VidaSesion::Terminada});   // another start
        casos.push_back({con(1, QStringLiteral("999999")), db::VidaSesion::Terminada});
    } else {
        casos.push_back({con(4, QString::number(p[4].toLongLong() + 1)), db::VidaSesion::Terminada});   // pid reused
        casos.push_back({con(3, QStringLiteral("999999999")), db::VidaSesion::Terminada});
        casos.push_back({con(2, QStringLiteral("0")), db::VidaSesion::Terminada});                      // rebooted
        casos.push_back({con(1, QStringLiteral("OTRAMAQUINA")), db::VidaSesion::Desconocida});
    }
    for (const Caso& c : casos)
        EXPECT_EQ(db::vidaSesion(cn, c.sesion), c.vida) << c.sesion.toStdString();
}

// A workstation whose link to the server was lost and won back keeps its
// sheets: they follow it to its new server session.
TEST_P(EstacionesServidor, LocksFollowAWorkstationThatReconnects) {
    ASSERT_TRUE(listo());
    ASSERT_TRUE(p_->TomaBloqueo(17));
    db::DB_Dll& base = db::gBaseDatos();
    const QString antes = db::identidadSesion(base.gCnn);
    ASSERT_TRUE(base.ReintentaConectar());
    ASSERT_NE(db::identidadSesion(base.gCnn), antes);
    testsupport::OtraEstacion caja2("bloquea", entorno(QStringLiteral("CAJA2"), 17));
    EXPECT_EQ(caja2.espera(QStringLiteral("RECHAZADO")), QStringLiteral("RECHAZADO CAJA1|CLARA"));
    EXPECT_EQ(duenoDe(17), QStringLiteral("CAJA1|CLARA"));
}

// A workstation whose server session ended types a count once its link is
// back: it is stored when nobody took the sheet meanwhile, and refused,
// naming the holder, when another workstation took it, also one of this
// same computer and user (which only its server session tells apart).
TEST_P(EstacionesServidor, ACountTypedAfterTheSessionEndedLandsOnlyWhileNobodyTookTheSheet) {
    ASSERT_TRUE(listo());
    struct Caso {
        qint64 planilla;
        const char* otra;   // the workstation that takes the sheet; none when null
        double conteo;
        QStringList mensajes;
    };
    const auto aviso = [](const char* equipo, qint64 n) {
        return QStringLiteral("El usuario: %1|CLARA tomó la planilla %2 en otra estación de trabajo y la está modificando: "
                              "en esta estación ya no puede modificarse.\r\nNo se grabó el conteo.")
            .arg(QString::fromLatin1(equipo))
            .arg(n);
    };
    const Caso casos[] = {
        {21, nullptr, 9, {}},
        {22, "CAJA2", 0, {aviso("CAJA2", 22)}},
        {23, "CAJA1", 0, {aviso("CAJA1", 23)}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.planilla);
        planilla(c.planilla, QStringLiteral("   1"), {"101"});
        p_->IdInventario = QString::number(c.planilla);
        p_->TitularAjeno.clear();
        p_->PlanillaFinalizada = false;
        ASSERT_TRUE(p_->TomaBloqueo(c.planilla));
        QSqlQuery q(db::gBaseDatos().gCnn.database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
        sql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(q.value(0).toLongLong()));
        std::unique_ptr<testsupport::OtraEstacion> otra;
        if (c.otra) {
            auto e = entorno(QString::fromLatin1(c.otra), c.planilla);
            e.insert(QStringLiteral("PAPEL_QUEDA"), QStringLiteral("1"));
            otra = std::make_unique<testsupport::OtraEstacion>("bloquea", e);
            ASSERT_EQ(otra->espera(QStringLiteral("TOMADO")), QStringLiteral("TOMADO")) << otra->errores().toStdString();
        }
        const qint64 id = linea(c.planilla, QStringLiteral("102"), 10);
        p_->InicializaGrids();
        fila(1, {QStringLiteral("102"), QString(), QStringLiteral("UN"), QStringLiteral("10")});
        grilla_.setTextMatrix(1, counts::col::Diferencia, QStringLiteral("-1"));
        grilla_.setTextMatrix(1, counts::col::Id, QString::number(id));
        grilla_.setRow(1);
        grilla_.setCol(counts::col::Conteo1);
        p_->TxtEdit.DataField = QStringLiteral("Conteo1");
        p_->TxtEdit.Text = QStringLiteral("9");
        for (int i = 0; i < c.mensajes.size(); ++i)
            ui_->answer(ui::OK);
        p_->UpdateaCampo(p_->TxtEdit, false);
        EXPECT_EQ(textos(), c.mensajes);
        EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE ID = %1").arg(id)), c.conteo);
        EXPECT_EQ(duenoDe(c.planilla), QStringLiteral("%1|CLARA").arg(QString::fromLatin1(c.otra ? c.otra : "CAJA1")));
    }
}

// A workstation that loses its power or its network says nothing to the
// server; the sheet it held is free once the server gives its session up,
// after about ConexionPerdidaSegundos (here two), not hours later.
TEST_P(EstacionesServidor, TheSheetOfAWorkstationThatLostItsNetworkIsFreeSoonAfter) {
    ASSERT_TRUE(listo());
    Relevo red(bd_.servidor, ado::engineSettings().postgresPort);
    ASSERT_GT(red.puerto(), 0);
    testsupport::OtraEstacion caja2("bloquea", [&] {
        auto e = entorno(QStringLiteral("CAJA2"), 18);
        e.insert(QStringLiteral("BASE_PRUEBA_SERVIDOR"), QStringLiteral("127.0.0.1:%1").arg(red.puerto()));
        e.insert(QStringLiteral("PAPEL_PERDIDA_MS"), QStringLiteral("2000"));
        e.insert(QStringLiteral("PAPEL_QUEDA"), QStringLiteral("1"));
        return e;
    }());
    ASSERT_EQ(caja2.espera(QStringLiteral("TOMADO")), QStringLiteral("TOMADO")) << caja2.errores().toStdString();
    ado::Recordset rs = db::gBaseDatos().gCnn.Execute(counts::sqlLeeSesionBloqueo(18));
    ASSERT_FALSE(rs.Eof());
    const QString sesion = rs.Fields(1).Value().text();
    ASSERT_EQ(db::vidaSesion(db::gBaseDatos().gCnn, sesion), db::VidaSesion::Viva);

    if (!red.corta())
        GTEST_SKIP() << "este sistema no deja cortar un enlace sin aviso (hace falta CAP_NET_ADMIN)";
    EXPECT_TRUE(hasta([&] { return db::vidaSesion(db::gBaseDatos().gCnn, sesion) == db::VidaSesion::Terminada; }, 15000));
    p_->IdInventario = QStringLiteral("18");
    EXPECT_FALSE(p_->EstaBloqueado());
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(p_->TomaBloqueo(18));
    EXPECT_EQ(duenoDe(18).toStdString(), "CAJA1|CLARA");
}

TEST_P(EstacionesServidor, AFrozenClosingKeepsNeitherTheNumberBookNorItsTransaction) {
    ASSERT_TRUE(listo());
    planilla(30, QStringLiteral("   2"), {"102"});
    planilla(10, QStringLiteral("   1"), {"101", "103"});
    testsupport::OtraEstacion caja2("cierra", [&] {
        auto e = entornoCierre(30, QStringLiteral("2"), QStringLiteral("Actualizando de Stock"));
        e.insert(QStringLiteral("PAPEL_INACTIVO_MS"), QStringLiteral("10000"));
        return e;
    }());
    const QString parado = caja2.espera(QStringLiteral("PARADO"));
    ASSERT_FALSE(parado.isEmpty()) << caja2.errores().toStdString();
    const QString sesion = parado.section(QLatin1Char(' '), 1);

    // The frozen workstation is in the middle of its posting; another sheet
    // closes at once with the next number.
    nativo(QStringLiteral("SET lock_timeout = 2000"));
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_TRUE(cerrar(10, QStringLiteral("1"))) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000007X"));
    EXPECT_EQ(filasAjuste(QStringLiteral("000100000007X")), 2);
    EXPECT_EQ(libro(), 8);

    // The server ends the frozen transaction by itself; nothing of it stays.
    EXPECT_TRUE(sesionViva(sesion));
    EXPECT_TRUE(hasta([&] { return !sesionViva(sesion); }));
    caja2.mata();
    EXPECT_EQ(estado(30), QStringLiteral("0|0|"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE IDDEPOSITO = '   2'")), 0);
    EXPECT_EQ(libro(), 8);
}

TEST_P(EstacionesServidor, AClerkWhoMeetsAClosingUnderWayIsToldWhoRunsItAndLaterCloses) {
    ASSERT_TRUE(listo());
    planilla(30, QStringLiteral("   2"), {"102"});
    planilla(10, QStringLiteral("   1"), {"101", "103"});
    testsupport::OtraEstacion caja2("cierra", entornoCierre(30, QStringLiteral("2"), QStringLiteral("Cerrando Planilla... AJP")));
    ASSERT_FALSE(caja2.espera(QStringLiteral("PARADO")).isEmpty()) << caja2.errores().toStdString();

    // It stopped holding the number book, just before its commit.
    nativo(QStringLiteral("SET lock_timeout = 1000"));
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_FALSE(cerrar(10, QStringLiteral("1")));
    EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(), QStringList{QStringLiteral("En este momento se está cerrando otra planilla en la estación de "
                                                   "trabajo CAJA2|CLARA.\r\nEspere a que termine y vuelva a intentar el "
                                                   "cierre de la planilla número: 10; no se grabó nada.")}.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(estado(10), QStringLiteral("0|0|"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 0);

    // Once it goes on, both sheets are closed under consecutive numbers.
    caja2.senal(SIGCONT);
    EXPECT_EQ(caja2.espera(QStringLiteral("CERRADO")), QStringLiteral("CERRADO 1"));
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_TRUE(cerrar(10, QStringLiteral("1")));
    EXPECT_EQ(estado(30), QStringLiteral("1|-1|000100000007X"));
    EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000008X"));
    EXPECT_EQ(filasAjuste(QStringLiteral("000100000007X")), 1);
    EXPECT_EQ(filasAjuste(QStringLiteral("000100000008X")), 2);
    EXPECT_EQ(libro(), 9);
}

// Two business units number their adjustments from books of their own, both
// of branch 1 and both at 7. While a workstation of unit 1 holds number 7
// of its book, just before its commit, a closing of unit 2 waits for it, as
// it waits for a closing of its own book, and then takes 8: no number stands
// for two documents, however the two closings interleave.
TEST_P(EstacionesServidor, AClosingOfAnotherUnitsBookWaitsForTheNumberHeldAndTakesTheNext) {
    ASSERT_TRUE(listo());
    conAsientos();
    sql(QStringLiteral("UPDATE V_TA_CPTE SET UNEGOCIO = '   1' WHERE CODIGO = 'AJP'"));
    sql(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, UNEGOCIO, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                       "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('AJP', 2, 'STOCK', 'X', '   2', 1, 1, 7, 1, "
                       "99999999)"));
    planilla(30, QStringLiteral("   2"), {"102"});
    planilla(10, QStringLiteral("   1"), {"101", "103"});
    // CAJA2 closes for unit 1 and stops holding its number.
    testsupport::OtraEstacion caja2("cierra", entornoCierre(30, QStringLiteral("2"), QStringLiteral("Cerrando Planilla... AJP")));
    ASSERT_FALSE(caja2.espera(QStringLiteral("PARADO")).isEmpty()) << caja2.errores().toStdString();

    // This workstation closes for unit 2; once its closing is seen waiting
    // on the server, CAJA2 goes on.
    app::gUNegocio = QStringLiteral("   2");
    nativo(QStringLiteral("SET lock_timeout = 60000"));
    QSqlQuery q(db::gBaseDatos().gCnn.database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
    const qint64 sesion = q.value(0).toLongLong();
    std::atomic<bool> cerrando{true}, esperaVista{false};
    std::thread vigia([&] {
        db::DB_Dll otra;
        if (bd_.abre(otra)) {
            while (cerrando && !esperaVista) {
                ado::Recordset rs = otra.gCnn.Execute(
                    QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1 AND wait_event_type = 'Lock'")
                        .arg(sesion));
                esperaVista = !rs.Eof() && rs.Fields(0L).Value().toDouble() > 0;
                if (!esperaVista)
                    QThread::msleep(50);
            }
            otra.gCnn.Close();
        }
        caja2.senal(SIGCONT);
    });
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    const bool cerro = cerrar(10, QStringLiteral("1"));
    cerrando = false;
    vigia.join();
    EXPECT_TRUE(cerro) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(esperaVista);
    EXPECT_EQ(caja2.espera(QStringLiteral("CERRADO")), QStringLiteral("CERRADO 1"));

    EXPECT_EQ(estado(30), QStringLiteral("1|-1|000100000007X"));
    EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000008X"));
    EXPECT_EQ(filasAjuste(QStringLiteral("000100000007X")), 1);
    EXPECT_EQ(filasAjuste(QStringLiteral("000100000008X")), 2);
    EXPECT_EQ(numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP' AND TALONARIO = 1")), 8);
    EXPECT_EQ(numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP' AND TALONARIO = 2")), 9);
    // No number held by two documents, in stock or in the journal, and each
    // entry balances by itself.
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM (SELECT IDCOMPROBANTE FROM V_MV_STOCK WHERE TC = 'AJP' GROUP BY "
                                    "IDCOMPROBANTE HAVING COUNT(DISTINCT IDDEPOSITO) > 1 OR COUNT(DISTINCT UNEGOCIO) > 1) x")),
              0);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM (SELECT NUMERO FROM MV_ASIENTOS GROUP BY NUMERO HAVING "
                                    "COUNT(DISTINCT [NUMERO ASIENTO]) > 1 OR COUNT(DISTINCT UNEGOCIO) > 1) x")),
              0);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM (SELECT [NUMERO ASIENTO] FROM MV_ASIENTOS GROUP BY [NUMERO "
                                    "ASIENTO] HAVING SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE END) <> 0) x")),
              0);
}

TEST_P(EstacionesServidor, TheLoserOfTwoClosingsOfOneSheetIsToldWhichWorkstationHoldsIt) {
    ASSERT_TRUE(listo());
    planilla(10, QStringLiteral("   1"), {"101", "103"});
    testsupport::OtraEstacion caja2("cierra", entornoCierre(10, QStringLiteral("1"), QStringLiteral("Actualizando de Stock")));
    ASSERT_FALSE(caja2.espera(QStringLiteral("PARADO")).isEmpty()) << caja2.errores().toStdString();

    // While the other stays midway, this one is told who holds the sheet
    // (at once: it does not wait on the other's closing).
    const std::string tomada = QStringLiteral("El usuario: CAJA2|CLARA tomó la planilla 10 en otra estación de trabajo y "
                                              "la está modificando: en esta estación ya no puede modificarse.\r\nNo se "
                                              "cerró la planilla; no se grabó nada.")
                                   .toStdString();
    nativo(QStringLiteral("SET lock_timeout = 1000"));
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_FALSE(cerrar(10, QStringLiteral("1")));
    EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(), tomada);

    // This workstation starts the same closing while the other is midway;
    // the other goes on a moment later and finishes first.
    std::thread sigue([&] {
        QThread::msleep(1500);
        caja2.senal(SIGCONT);
    });
    nativo(QStringLiteral("SET lock_timeout = 10000"));
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    const bool cerro = cerrar(10, QStringLiteral("1"));
    sigue.join();
    EXPECT_FALSE(cerro);
    const QStringList t = textos();
    EXPECT_EQ(t.join(QLatin1Char('|')).toStdString(), tomada);
    EXPECT_FALSE(t.contains(kAvisoErrorStockEstacion));
    EXPECT_EQ(caja2.espera(QStringLiteral("CERRADO")), QStringLiteral("CERRADO 1"));
    EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000007X"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 2);
    EXPECT_EQ(libro(), 8);
}

// A clerk who starts a closing while another workstation is in the middle
// of its own (holding the number book; on the embedded engine, the whole
// database) is told so in the same words on every engine, and nothing of
// his is stored; once the other ends, both sheets close under consecutive
// numbers, their accounting entries too.
TEST_P(Estaciones, AClosingMetByAnotherUnderWayIsToldSoOnEveryEngine) {
    ASSERT_TRUE(listo());
    conAsientos();
    planilla(30, QStringLiteral("   2"), {"102"});
    planilla(10, QStringLiteral("   1"), {"101", "103"});
    testsupport::OtraEstacion caja2("cierra", entornoCierre(30, QStringLiteral("2"), QStringLiteral("Cerrando Planilla... AJP")));
    ASSERT_FALSE(caja2.espera(QStringLiteral("PARADO")).isEmpty()) << caja2.errores().toStdString();

    // Waits of a second, not the session's own.
    if (pg())
        nativo(QStringLiteral("SET lock_timeout = 1000"));
    else
        db::gBaseDatos().gCnn.setCommandTimeout(1);
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_FALSE(cerrar(10, QStringLiteral("1")));
    EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(),
              QStringLiteral("En este momento se está cerrando otra planilla en %1.\r\nEspere a que termine y vuelva a "
                             "intentar el cierre de la planilla número: 10; no se grabó nada.")
                  .arg(pg() ? QStringLiteral("la estación de trabajo CAJA2|CLARA") : QStringLiteral("otra estación de trabajo"))
                  .toStdString());
    EXPECT_EQ(estado(10), QStringLiteral("0|0|"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 0);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 0);

    caja2.senal(SIGCONT);
    EXPECT_EQ(caja2.espera(QStringLiteral("CERRADO")), QStringLiteral("CERRADO 1"));
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_TRUE(cerrar(10, QStringLiteral("1"))) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(estado(30), QStringLiteral("1|-1|000100000007X"));
    EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000008X"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE NUMERO = '00000007'")), 2);
    EXPECT_EQ(numero(QStringLiteral("SELECT MIN([NUMERO ASIENTO]) FROM MV_ASIENTOS WHERE NUMERO = '00000008'")), 2);
    EXPECT_EQ(numero(QStringLiteral("SELECT MAX([NUMERO ASIENTO]) FROM MV_ASIENTOS")), 2);
}

// Two workstations closing two sheets of one depot at the same instant,
// with accounting entries: the second waits for the first and both close,
// under consecutive adjustment numbers and entry numbers no other closing
// took, round after round.
TEST_P(Estaciones, TwoClosingsAtOnceBothCompleteUnderConsecutiveNumbers) {
    ASSERT_TRUE(listo());
    conAsientos();
    constexpr int kRondas = 5;
    for (int r = 0; r < kRondas; ++r) {
        SCOPED_TRACE(r);
        const qint64 a = 40 + 2 * r, b = a + 1;
        planilla(a, QStringLiteral("   1"), {"101"});
        planilla(b, QStringLiteral("   1"), {"102", "103"});
        const QString cuando = QString::number(QDateTime::currentMSecsSinceEpoch() + 2000);
        QProcessEnvironment ea = entornoCierre(a, QStringLiteral("1"));
        QProcessEnvironment eb = entorno(QStringLiteral("CAJA3"), b);
        eb.insert(QStringLiteral("PAPEL_DEPOSITO"), QStringLiteral("1"));
        ea.insert(QStringLiteral("PAPEL_A_LAS"), cuando);
        eb.insert(QStringLiteral("PAPEL_A_LAS"), cuando);
        testsupport::OtraEstacion caja2("cierra", ea);
        testsupport::OtraEstacion caja3("cierra", eb);
        EXPECT_EQ(caja2.espera(QStringLiteral("CERRADO")).toStdString(), "CERRADO 1") << caja2.errores().toStdString();
        EXPECT_EQ(caja3.espera(QStringLiteral("CERRADO")).toStdString(), "CERRADO 1") << caja3.errores().toStdString();
        const QString primero = QStringLiteral("0001%1X").arg(7 + 2 * r, 8, 10, QLatin1Char('0'));
        const QString segundo = QStringLiteral("0001%1X").arg(8 + 2 * r, 8, 10, QLatin1Char('0'));
        const QStringList numeros{estado(a), estado(b)};
        EXPECT_TRUE((numeros == QStringList{QStringLiteral("1|-1|") + primero, QStringLiteral("1|-1|") + segundo}) ||
                    (numeros == QStringList{QStringLiteral("1|-1|") + segundo, QStringLiteral("1|-1|") + primero}))
            << numeros.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(libro(), 9 + 2 * r);
        EXPECT_EQ(filasAjuste(primero) + filasAjuste(segundo), 3);
        // Every entry number belongs to one adjustment, and they run on
        // without a gap.
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM (SELECT [NUMERO ASIENTO] FROM MV_ASIENTOS GROUP BY "
                                        "[NUMERO ASIENTO] HAVING COUNT(DISTINCT NUMERO) > 1) x")),
                  0);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(DISTINCT [NUMERO ASIENTO]) FROM MV_ASIENTOS")),
                  numero(QStringLiteral("SELECT MAX([NUMERO ASIENTO]) FROM MV_ASIENTOS")));
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(DISTINCT NUMERO) FROM MV_ASIENTOS")), 2 + 2 * r);
    }
}

// A closing that meets another workstation holding the counter of entry
// numbers (on the embedded engine, the database) waits for it and closes
// once it lets go; held past the wait, the closing is refused as the
// database busy elsewhere (no closing runs), and nothing of it is stored.
TEST_P(Estaciones, AClosingWaitsForAHeldEntryCounterAndPastTheWaitIsToldTheDatabaseIsBusy) {
    ASSERT_TRUE(listo());
    conAsientos();
    planilla(30, QStringLiteral("   2"), {"102"});
    planilla(10, QStringLiteral("   1"), {"101", "103"});
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    ASSERT_TRUE(cerrar(30, QStringLiteral("2"))) << textos().join(QLatin1Char('|')).toStdString();
    const auto espera = [&](int segundos) {
        if (pg())
            nativo(QStringLiteral("SET lock_timeout = %1").arg(segundos * 1000));
        else
            db::gBaseDatos().gCnn.setCommandTimeout(segundos);
    };
    const auto retiene = [&](const char* ms) {
        QProcessEnvironment e = entorno(QStringLiteral("CAJA2"), 0);
        e.insert(QStringLiteral("PAPEL_SENTENCIA"), QStringLiteral("UPDATE AUX_NRO_ASIENTO SET ULTIMO = ULTIMO"));
        if (ms)
            e.insert(QStringLiteral("PAPEL_MS"), QString::fromLatin1(ms));
        return std::make_unique<testsupport::OtraEstacion>("retiene", e);
    };
    {
        auto caja2 = retiene("1500");
        ASSERT_EQ(caja2->espera(QStringLiteral("RETIENE")), QStringLiteral("RETIENE")) << caja2->errores().toStdString();
        espera(10);
        QElapsedTimer reloj;
        reloj.start();
        mensajes();
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        EXPECT_TRUE(cerrar(10, QStringLiteral("1"))) << textos().join(QLatin1Char('|')).toStdString();
        EXPECT_GE(reloj.elapsed(), 1000);
        EXPECT_EQ(caja2->espera(QStringLiteral("SOLTADO")), QStringLiteral("SOLTADO"));
    }
    EXPECT_EQ(estado(10), QStringLiteral("1|-1|000100000008X"));
    EXPECT_EQ(numero(QStringLiteral("SELECT MIN([NUMERO ASIENTO]) FROM MV_ASIENTOS WHERE NUMERO = '00000008'")), 2);
    EXPECT_EQ(libro(), 9);

    planilla(20, QStringLiteral("   1"), {"101"});
    const double asientos = numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS"));
    const double contador = numero(QStringLiteral("SELECT MAX(ULTIMO) FROM AUX_NRO_ASIENTO"));
    auto caja2 = retiene(nullptr);
    ASSERT_EQ(caja2->espera(QStringLiteral("RETIENE")), QStringLiteral("RETIENE")) << caja2->errores().toStdString();
    espera(1);
    mensajes();
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_FALSE(cerrar(20, QStringLiteral("1")));
    EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(),
              QStringLiteral("La base de datos está ocupada por otra estación de trabajo y no se pudo cerrar la planilla "
                             "número: 20; no se grabó nada.\r\nVuelva a intentar el cierre en unos momentos.")
                  .toStdString());
    caja2->mata();
    EXPECT_EQ(estado(20), QStringLiteral("0|0|"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE IDCOMPROBANTE NOT IN ('000100000007X', "
                                    "'000100000008X')")),
              0);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), asientos);
    EXPECT_EQ(numero(QStringLiteral("SELECT MAX(ULTIMO) FROM AUX_NRO_ASIENTO")), contador);
    EXPECT_EQ(libro(), 9);
}

// A closing whose statement runs past the command time (here, waiting for a
// counter another workstation holds, with the lock wait longer than that
// time) is told once, in Spanish, as the server's time given up; nothing is
// stored, and once the other workstation is gone the same closing goes
// through.
TEST_P(EstacionesServidor, AClosingPastTheCommandTimeIsToldOnceInSpanishAndClosesNextTime) {
    ASSERT_TRUE(listo());
    conAsientos();
    // A first closing makes the counter of entry numbers.
    planilla(30, QStringLiteral("   2"), {"102"});
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    ASSERT_TRUE(cerrar(30, QStringLiteral("2"))) << textos().join(QLatin1Char('|')).toStdString();
    planilla(20, QStringLiteral("   1"), {"101"});
    ado::Connection& cn = db::gBaseDatos().gCnn;
    const long tiempo = cn.CommandTimeout();
    nativo(QStringLiteral("SET lock_timeout = 10000"));
    cn.setCommandTimeout(1);
    QProcessEnvironment e = entorno(QStringLiteral("CAJA2"), 0);
    e.insert(QStringLiteral("PAPEL_SENTENCIA"), QStringLiteral("UPDATE AUX_NRO_ASIENTO SET ULTIMO = ULTIMO"));
    auto caja2 = std::make_unique<testsupport::OtraEstacion>("retiene", e);
    ASSERT_EQ(caja2->espera(QStringLiteral("RETIENE")), QStringLiteral("RETIENE")) << caja2->errores().toStdString();
    const double libroAntes = libro();
    mensajes();
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_FALSE(cerrar(20, QStringLiteral("1")));
    EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(),
              QStringLiteral("El servidor tardó más que el tiempo permitido (1 segundos) y canceló la operación: vuelva a "
                             "intentarlo, o aumente el tiempo de espera (TimeOut) en la configuración.\r\nNo se cerró la "
                             "planilla; no se grabó nada.")
                  .toStdString());
    EXPECT_EQ(estado(20), QStringLiteral("0|0|"));
    EXPECT_EQ(libro(), libroAntes);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE IDDEPOSITO = '   1'")), 0);
    caja2->mata();
    cn.setCommandTimeout(tiempo);
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    EXPECT_TRUE(cerrar(20, QStringLiteral("1"))) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(libro(), libroAntes + 1);
}

// A count typed while another workstation's closing holds the database
// (on a server, its own rows) waits for the closing and is then stored; in
// the sheet that closing took, it is told whose the sheet is.
TEST_P(Estaciones, ACountTypedDuringAnotherWorkstationsClosingWaitsForItAndIsThenStoredOrTold) {
    ASSERT_TRUE(listo());
    planilla(30, QStringLiteral("   2"), {"102"});
    planilla(11, QStringLiteral("   1"), {"101"});
    p_->IdInventario = QStringLiteral("11");
    ASSERT_TRUE(p_->TomaBloqueo(11));
    testsupport::OtraEstacion caja2("cierra", entornoCierre(30, QStringLiteral("2"), QStringLiteral("Actualizando de Stock")));
    ASSERT_FALSE(caja2.espera(QStringLiteral("PARADO")).isEmpty()) << caja2.errores().toStdString();
    if (pg())
        nativo(QStringLiteral("SET lock_timeout = 10000"));
    else
        db::gBaseDatos().gCnn.setCommandTimeout(10);
    std::thread sigue([&] {
        QThread::msleep(1000);
        caja2.senal(SIGCONT);
    });
    // A new line of an article the sheet lacks.
    p_->InicializaGrids();
    fila(1, {QStringLiteral("103"), QString(), QStringLiteral("UN"), QStringLiteral("0")});
    grilla_.setRow(1);
    grilla_.setCol(counts::col::Conteo1);
    p_->TxtEdit.DataField = QStringLiteral("Conteo1");
    p_->TxtEdit.Text = QStringLiteral("4");
    grilla_.setTextMatrix(1, counts::col::Conteo1, QStringLiteral("4"));
    grilla_.setTextMatrix(1, counts::col::Diferencia, QStringLiteral("4"));
    p_->UpdateaCampo(p_->TxtEdit, false);
    sigue.join();
    EXPECT_EQ(textos(), QStringList{});
    EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = 11 AND IDARTICULO = %1")
                         .arg(planillatest::q(cod25(QStringLiteral("103"))))),
              4);
    EXPECT_EQ(caja2.espera(QStringLiteral("CERRADO")), QStringLiteral("CERRADO 1"));
    EXPECT_EQ(estado(30), QStringLiteral("1|-1|000100000007X"));

    // The sheet the other workstation closed is its own.
    const qint64 id = qint64(numero(QStringLiteral("SELECT ID FROM PL_CONTARIOS WHERE IDINVENTARIO = 30")));
    p_->IdInventario = QStringLiteral("30");
    p_->InicializaGrids();
    fila(1, {QStringLiteral("102"), QString(), QStringLiteral("UN"), QStringLiteral("10")});
    grilla_.setTextMatrix(1, counts::col::Id, QString::number(id));
    grilla_.setTextMatrix(1, counts::col::Diferencia, QStringLiteral("-1"));
    grilla_.setRow(1);
    grilla_.setCol(counts::col::Conteo1);
    p_->TxtEdit.Text = QStringLiteral("9");
    ui_->answer(ui::OK);
    p_->UpdateaCampo(p_->TxtEdit, false);
    EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(),
              QStringLiteral("El usuario: CAJA2|CLARA tomó la planilla 30 en otra estación de trabajo y la está "
                             "modificando: en esta estación ya no puede modificarse.\r\nNo se grabó el conteo.")
                  .toStdString());
    EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE ID = %1").arg(id)), 7);
}

// A workstation killed at any instant of a closing with accounting entries
// leaves the database as it was before (the sheet open, no stock row, no
// entry, the number book and the entry counter untouched) or, once the
// closing committed, as after it: killed while it posts the lines, while it
// holds the type's number books, once it holds the number, while it writes
// the entries, while it marks the sheet closed after them; and the closing
// that runs to its end after those closes the sheet as if nothing had
// happened.
TEST_P(Estaciones, AClosingWithEntriesKilledAtAnyInstantLeavesAllOrNothing) {
    ASSERT_TRUE(listo());
    conAsientos();
    sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTACONTABLEC = '1.1.6' WHERE IDARTICULO = %1")
            .arg(planillatest::q(cod25(QStringLiteral("103")))));
    planilla(30, QStringLiteral("   2"), {"101", "102", "103"});
    // On the server a trigger holds the statement at an advisory lock this
    // workstation holds.
    constexpr int kCandado = 4711;
    if (pg())
        nativo(QStringLiteral("CREATE FUNCTION parada() RETURNS trigger AS $$ BEGIN PERFORM pg_advisory_lock(%1); "
                              "RETURN NEW; END $$ LANGUAGE plpgsql")
                   .arg(kCandado));
    const auto disparador = [&](const char* tabla, const char* cuando) {
        const QString t = QString::fromLatin1(tabla);
        const bool cabecera = t == QLatin1String("PL_CONTARIOScab");
        nativo(pg() ? QStringLiteral("CREATE TRIGGER parada AFTER %1 ON %2 FOR EACH ROW %3 EXECUTE FUNCTION parada()")
                          .arg(QLatin1String(cuando), t,
                               cabecera ? QStringLiteral("WHEN (NEW.CONSOLIDADO = -1)") : QString())
                    : QStringLiteral("CREATE TRIGGER parada AFTER %1 ON %2 %3 BEGIN SELECT parada('%2'); END")
                          .arg(QLatin1String(cuando), t, cabecera ? QStringLiteral("WHEN NEW.CONSOLIDADO = -1") : QString()));
    };
    const auto cuenta = [&](const char* tabla) {
        return numero(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla)));
    };
    struct Punto {
        const char* estado;   // the status text it stops at
        const char* tabla;    // or the table whose statement it stops in
        const char* cuando;
    };
    for (const Punto& punto : {Punto{"Actualizando de Stock", nullptr, nullptr},
                               Punto{nullptr, "V_TA_CPTE", "UPDATE"},
                               Punto{"Cerrando Planilla... AJP", nullptr, nullptr},
                               Punto{nullptr, "MV_ASIENTOS", "INSERT"}, Punto{nullptr, "PL_CONTARIOScab", "UPDATE"},
                               Punto{nullptr, nullptr, nullptr}}) {
        SCOPED_TRACE(punto.estado ? punto.estado : punto.tabla ? punto.tabla : "al final");
        if (punto.tabla) {
            disparador(punto.tabla, punto.cuando);
            if (pg())
                nativo(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kCandado));
        }
        testsupport::OtraEstacion caja2("cierra", entornoCierre(30, QStringLiteral("2"), QString::fromLatin1(punto.estado)));
        const bool termina = !punto.estado && !punto.tabla;
        if (termina) {
            EXPECT_EQ(caja2.espera(QStringLiteral("CERRADO")), QStringLiteral("CERRADO 1")) << caja2.errores().toStdString();
        } else {
            // Where it stopped; on the server, its session.
            QString sesion;
            if (pg() && punto.tabla) {
                ASSERT_TRUE(hasta([&] {
                    sesion = valor(QStringLiteral("SELECT MIN(pid) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"))
                                 .text();
                    return !sesion.isEmpty();
                })) << caja2.errores().toStdString();
            } else {
                const QString parado = caja2.espera(QStringLiteral("PARADO"));
                ASSERT_FALSE(parado.isEmpty()) << caja2.errores().toStdString();
                sesion = parado.section(QLatin1Char(' '), 1);
                if (punto.tabla) {
                    ASSERT_EQ(sesion, QLatin1String(punto.tabla));
                }
            }
            caja2.mata();
            if (pg()) {
                if (punto.tabla)
                    nativo(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kCandado));
                ASSERT_TRUE(hasta([&] { return !sesionViva(sesion); }));
            }
        }
        if (punto.tabla)
            nativo(QStringLiteral("DROP TRIGGER parada") + (pg() ? QStringLiteral(" ON ") + QLatin1String(punto.tabla)
                                                                 : QString()));
        if (!termina) {
            EXPECT_EQ(estado(30), QStringLiteral("0|0|"));
            EXPECT_EQ(cuenta("V_MV_STOCK"), 0);
            EXPECT_EQ(cuenta("MV_ASIENTOS"), 0);
            EXPECT_EQ(cuenta("AUX_NRO_ASIENTO"), 0);
            EXPECT_EQ(libro(), 7);
        } else {
            EXPECT_EQ(estado(30), QStringLiteral("1|-1|000100000007X"));
            EXPECT_EQ(filasAjuste(QStringLiteral("000100000007X")), 3);
            // One entry: 101 and 102 share their pairs, 103 adds its account.
            EXPECT_EQ(cuenta("MV_ASIENTOS"), 3);
            EXPECT_EQ(numero(QStringLiteral("SELECT MAX([NUMERO ASIENTO]) FROM MV_ASIENTOS")), 1);
            EXPECT_EQ(numero(QStringLiteral("SELECT SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE END) "
                                            "FROM MV_ASIENTOS")),
                      0);
            EXPECT_EQ(numero(QStringLiteral("SELECT ULTIMO FROM AUX_NRO_ASIENTO")), 1);
            EXPECT_EQ(libro(), 8);
        }
    }
}

PLANILLA_ON_ENGINES(Estaciones);
// A workstation that connects as another role sees the holder's session
// listed without its start: the holder may still run, and its sheet is not
// taken from it.
// A count typed into a sheet while another workstation consolidates it
// (the sheets marked and their counts summed, not committed yet) waits for
// that workstation and is refused: stored after the sums, it would be in
// neither the merged sheet nor any other that can still be closed.
TEST_P(Estaciones, ACountTypedWhileAnotherWorkstationConsolidatesTheSheetIsRefused) {
    ASSERT_TRUE(listo());
    cabecera(21);
    linea(21, QStringLiteral("101"), 0, 3);
    cabecera(22);
    const qint64 id = linea(22, QStringLiteral("101"), 0, 2);
    p_->IdInventario = QStringLiteral("22");
    ASSERT_TRUE(p_->TomaBloqueo(22));
    testsupport::OtraEstacion caja2("consolida", entorno(QStringLiteral("CAJA2"), 21));
    ASSERT_EQ(caja2.espera(QStringLiteral("PARADO")), QStringLiteral("PARADO")) << caja2.errores().toStdString();

    p_->InicializaGrids();
    fila(1, {QStringLiteral("101"), QString(), QStringLiteral("UN"), QStringLiteral("0")});
    grilla_.setTextMatrix(1, counts::col::Diferencia, QStringLiteral("9"));
    grilla_.setTextMatrix(1, counts::col::Id, QString::number(id));
    grilla_.setRow(1);
    grilla_.setCol(counts::col::Conteo1);
    p_->TxtEdit.DataField = QStringLiteral("Conteo1");
    p_->TxtEdit.Text = QStringLiteral("9");
    // The other workstation goes on a moment after the count was typed.
    std::thread sigue([&] {
        QThread::msleep(1500);
        caja2.senal(SIGCONT);
    });
    ui_->answer(ui::OK);
    p_->UpdateaCampo(p_->TxtEdit, false);
    sigue.join();
    EXPECT_EQ(caja2.espera(QStringLiteral("CONSOLIDADO")), QStringLiteral("CONSOLIDADO 23"));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("La planilla 22 fue consolidada en la planilla 23: ya no admite conteos.")});
    EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE ID = %1").arg(id)), 2);
    EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = 23 AND IDARTICULO = %1")
                         .arg(planillatest::q(cod25(QStringLiteral("101"))))),
              5);
}

TEST_P(EstacionesServidor, AHolderConnectedAsAnotherRoleIsNotTakenForGone) {
    ASSERT_TRUE(listo());
    ado::Connection& cn = db::gBaseDatos().gCnn;
    const QString mia = db::identidadSesion(cn);
    ASSERT_FALSE(mia.isEmpty());
    bd_.exec(QStringLiteral("DROP ROLE IF EXISTS contarios_otro_rol"));
    bd_.exec(QStringLiteral("CREATE ROLE contarios_otro_rol LOGIN PASSWORD 'otro' NOSUPERUSER"));
    {
        ado::Connection otro;
        otro.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=contarios_otro_rol;Pwd=\"otro\";"
                                 "Connect Timeout=5;")
                      .arg(bd_.servidor, bd_.base));
        EXPECT_EQ(db::vidaSesion(otro, mia), db::VidaSesion::Desconocida);
        // A session the server no longer lists is gone whoever asks.
        const QStringList partes = mia.split(QLatin1Char(':'));
        ASSERT_EQ(partes.size(), 3);
        EXPECT_EQ(db::vidaSesion(otro, partes.at(0) + QStringLiteral(":999999:") + partes.at(2)),
                  db::VidaSesion::Terminada);
        otro.Close();
    }
    // Asked by its own role, the session runs, and one of the same process
    // number started at another instant is gone.
    EXPECT_EQ(db::vidaSesion(cn, mia), db::VidaSesion::Viva);
    const QStringList partes = mia.split(QLatin1Char(':'));
    EXPECT_EQ(db::vidaSesion(cn, partes.at(0) + QLatin1Char(':') + partes.at(1) + QStringLiteral(":1")),
              db::VidaSesion::Terminada);
    bd_.exec(QStringLiteral("DROP ROLE IF EXISTS contarios_otro_rol"));
}

// Locks that could not be freed (their row held by another workstation
// past the wait) keep their session: when this workstation dies later, the
// sheet is free, not held for good.
TEST_P(EstacionesServidor, LocksThatCouldNotBeFreedKeepTheirSession) {
    ASSERT_TRUE(listo());
    p_->IdInventario = QStringLiteral("19");
    ASSERT_TRUE(p_->TomaBloqueo(19));
    const auto sesion = [&] {
        return valor(QStringLiteral("SELECT SESION FROM AUX_BLOQUEO_SESION WHERE TC = 'INVE' AND NUMERO = '%1'")
                         .arg(counts::numeroBloqueo(19)))
            .text();
    };
    const QString mia = sesion();
    ASSERT_FALSE(mia.isEmpty());
    ado::Connection otra;
    otra.Open(bd_.texto(bd_.base));
    otra.BeginTrans();
    otra.Execute(counts::sqlRetieneBloqueo(19), nullptr, ado::adExecuteNoRecords);
    ASSERT_TRUE(QSqlQuery(db::gBaseDatos().gCnn.database()).exec(QStringLiteral("SET lock_timeout = 300")));
    p_->LiberaBloqueos();
    otra.RollbackTrans();
    otra.Close();
    EXPECT_EQ(duenoDe(19), QStringLiteral("CAJA1|CLARA"));
    EXPECT_EQ(sesion(), mia);
}

// The server ends this workstation's session at one read of a closing with
// entries after another (as it ends a client that vanished): a closing cut
// inside its transaction stores nothing, tells the clerk so once, and the
// next attempt closes at once, with one number; no line is posted twice.
TEST_P(EstacionesServidor, AClosingWhoseSessionEndsAtAnyReadClosesOnceAndTellsSoOnce) {
    ASSERT_TRUE(listo());
    conAsientos();
    // One connection of the test's own for its looks, beside the workstation's.
    ado::Connection mira;
    mira.Open(bd_.texto(bd_.base));
    const auto cuanto = [&](const QString& consulta) {
        ado::Recordset rs = mira.Execute(consulta);
        return rs.Eof() || rs.Fields(0).Value().isNull() ? QString() : rs.Fields(0).Value().text().trimmed();
    };
    const QString aviso = QStringLiteral("Se perdió la conexión con el servidor mientras se grababa (ya se volvió a "
                                         "conectar): vuelva a intentarlo.\r\nNo se cerró la planilla; no se grabó nada.");
    int enTransaccion = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        const qint64 n = 100 + k;
        planilla(n, QStringLiteral("   2"), {"101", "102", "103"});
        const QString libroAntes = cuanto(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP'"));
        const QString asientosAntes = cuanto(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS"));
        const auto cabecera = [&](const char* campo) {
            return cuanto(QStringLiteral("SELECT %1 FROM PL_CONTARIOScab WHERE IDINVENTARIO = %2").arg(QLatin1String(campo)).arg(n));
        };
        const qint64 sesion = testsupport::sesionServidor(db::gBaseDatos().gCnn);
        ASSERT_NE(sesion, 0);
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        bool cortada = false, cerrada = false;
        {
            testsupport::CorteDeSesion corte(k, sesion, cuanto, [](const QString& sentencia) {
                return sentencia.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
            });
            cerrada = cerrar(n, QStringLiteral("2"));
            cortada = corte.cortada();
        }
        const QStringList dichos = textos();
        if (!cortada) {
            // Past the closing's last read: every one of them was tried.
            EXPECT_TRUE(cerrada);
            break;
        }
        if (!cerrada) {
            // Told once, nothing stored; the next attempt goes through at once.
            ASSERT_EQ(dichos.size(), 1) << dichos.join(QLatin1Char('|')).toStdString();
            if (dichos.front() == aviso)
                ++enTransaccion;
            EXPECT_EQ(cabecera("FINALIZADA").toInt(), 0);
            EXPECT_EQ(cuanto(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP'")), libroAntes);
            EXPECT_EQ(cuanto(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), asientosAntes);
            ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
            ASSERT_TRUE(cerrar(n, QStringLiteral("2"))) << textos().join(QLatin1Char('|')).toStdString();
            textos();
        }
        // One closing: one number, each line posted once, its entries once.
        const QString ajuste = cabecera("AJUSTESTOCK");
        EXPECT_EQ(cabecera("CONSOLIDADO").toInt(), -1);
        EXPECT_EQ(cuanto(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP'")).toInt(), libroAntes.toInt() + 1);
        EXPECT_EQ(cuanto(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '%1'").arg(ajuste)).toInt(), 3);
        EXPECT_EQ(cuanto(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")).toInt(), asientosAntes.toInt() + 2);
    }
    EXPECT_GT(enTransaccion, 0);
    mira.Close();
}

// A closing that meets another workstation in a deadlock (the other holds
// the number book and then waits for this sheet, which the closing holds):
// the server undoes one of the two, the first to look for the deadlock once
// both wait. The closing looks sooner than the other, so that it is
// normally the one undone: told once as the other workstation's work,
// nothing stored, the link kept, and the next attempt closes. On a busy
// machine the other may come to wait only after the closing looked, and is
// then the one undone: the closing stores everything and the other
// workstation's work nothing. Neither side loses anything either way, and
// whatever the other side meets stays in its own thread.
TEST_P(EstacionesServidor, AClosingUndoneByADeadlockIsToldAsAnotherWorkstationsWorkAndClosesNextTime) {
    ASSERT_TRUE(listo());
    conAsientos();
    planilla(30, QStringLiteral("   2"), {"101", "102"});
    const qint64 sesion = testsupport::sesionServidor(db::gBaseDatos().gCnn);
    // How long each side waits before it looks for a deadlock (only a
    // superuser sets it; elsewhere the server's own wait stands for both),
    // and long lock waits, so that the deadlock is found whichever looks.
    const auto esperas = [](ado::Connection& cn, const char* deadlockMs) {
        QSqlQuery q(cn.database());
        q.exec(QStringLiteral("SET lock_timeout = 60000"));
        q.exec(QStringLiteral("SET deadlock_timeout = %1").arg(QLatin1String(deadlockMs)));
    };
    esperas(db::gBaseDatos().gCnn, "3000");
    const QString texto = bd_.texto(bd_.base);
    std::atomic<bool> tomado{false};
    // What the other workstation met, told to the test's thread.
    bool otraDeshecha = false;
    QString otraFallo;
    std::thread otra([&] {
        ado::Connection b;
        try {
            b.Open(texto);
            esperas(b, "6000");
            b.BeginTrans();
            b.Execute(QStringLiteral("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = X_ULTIMO_NRO WHERE CODIGO = 'AJP'"));
            tomado = true;
            // Once the closing waits for the book, this one waits for its sheet.
            for (int i = 0; i < 3000; ++i) {
                ado::Recordset rs =
                    b.Execute(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = %1 AND NOT granted").arg(sesion));
                if (rs.Fields(0).Value().toLong() > 0)
                    break;
                QThread::msleep(10);
            }
            b.Execute(QStringLiteral("UPDATE PL_CONTARIOScab SET OBSERVACIONES = 'otra' WHERE IDINVENTARIO = 30"));
            b.CommitTrans();
        } catch (const core::VbError& e) {
            otraDeshecha = b.Errors().Count() > 0 && b.Errors().Item(0).NativeError() == ado::native::Deadlock;
            if (!otraDeshecha)
                otraFallo = e.description();
            try {
                b.RollbackTrans();
            } catch (const core::VbError&) {
            }
        } catch (...) {
            otraFallo = QStringLiteral("an exception that is no VbError");
        }
        tomado = true;
        try {
            b.Close();
        } catch (...) {
        }
    });
    while (!tomado)
        QThread::msleep(10);
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    const bool cerrada = cerrar(30, QStringLiteral("2"));
    otra.join();
    ASSERT_TRUE(otraFallo.isEmpty()) << otraFallo.toStdString();
    const QString observaciones =
        valor(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = 30")).text().trimmed();
    // The same session: a deadlock is no lost link.
    EXPECT_EQ(testsupport::sesionServidor(db::gBaseDatos().gCnn), sesion);
    if (otraDeshecha) {
        // The other workstation was undone: the closing stored everything.
        EXPECT_TRUE(cerrada);
        EXPECT_EQ(textos().size(), 1);
        EXPECT_EQ(observaciones, QStringLiteral("obs"));
    } else {
        EXPECT_FALSE(cerrada);
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Otra estación de trabajo grababa los mismos datos al mismo tiempo: "
                                                       "vuelva a intentarlo.\r\nNo se cerró la planilla; no se grabó nada.")});
        EXPECT_EQ(estado(30), QStringLiteral("0|0|"));
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 0);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 0);
        EXPECT_EQ(libro(), 7);
        EXPECT_EQ(observaciones, QStringLiteral("otra"));
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        EXPECT_TRUE(cerrar(30, QStringLiteral("2")));
    }
    EXPECT_EQ(estado(30), QStringLiteral("1|-1|000100000007X"));
    EXPECT_EQ(filasAjuste(QStringLiteral("000100000007X")), 2);
    EXPECT_GT(numero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 0);
    EXPECT_EQ(libro(), 8);
}

INSTANTIATE_TEST_SUITE_P(Engines, EstacionesServidor, ::testing::Values(sql::Engine::PostgreSQL), settingstest::nombreMotor);

} // namespace
