/*
 * Checks the reconnection loop without a server or real waiting, then the window it drives. The
 * loop receives a view and a set of hooks for trying, testing and sleeping; the tests replace them
 * with counters and set Cancelar or Reintentar from inside an attempt, as a click would. The real
 * window is built last, and its buttons must set those same flags.
 */
#include "db/reconnect.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace db;

namespace {

// Records what the loop did to its window; the "user" acts through onAttempt.
struct FakeView : ReconnectView {
    std::vector<int> progress;
    std::vector<bool> retryEnabled;
    QStringList messages;
    int shown = 0, unloaded = 0;
    void setMessage(const QString& t) override { messages << t; }
    void setProgress(int p) override { progress.push_back(p); }
    void setRetryEnabled(bool e) override { retryEnabled.push_back(e); }
    void showModeless() override { ++shown; }
    void unload() override { ++unloaded; }
};

} // namespace

TEST(Reconnect, CyclesOfTenUntilTheServerComesBack) {
    FakeView v;
    int attempts = 0, slept = 0;
    bool open = false;
    ReconnectHooks h;
    h.reintentaConectar = [&] { open = ++attempts == 14; return open; };
    h.openFlag = [&] { return open; };
    h.sleep = [&](int ms) { EXPECT_EQ(ms, 500); ++slept; };
    EXPECT_TRUE(reconectaServidor(v, 10, QStringLiteral("AbrirRecordset"), h));
    // Attempts 1 to 10 fill the first cycle and 11 to 14 part of the second, so the window is
    // shown twice but unloaded once. There is no sleep after the attempt that succeeds, which
    // leaves 13.
    EXPECT_EQ(attempts, 14);
    EXPECT_EQ(slept, 13);
    EXPECT_EQ(v.shown, 2);
    EXPECT_EQ(v.unloaded, 1);
    EXPECT_EQ(v.messages.front(), QStringLiteral("Intentando reconectar con el servidor...\r\nAbrirRecordset"));
    // First cycle: 0, 10, 20, ... 100; the retry button only on the tenth attempt.
    const std::vector<int> firstCycle{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    EXPECT_EQ(std::vector<int>(v.progress.begin(), v.progress.begin() + 11), firstCycle);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(v.retryEnabled[i], i == 9) << i;
}

TEST(Reconnect, CerrarSistemaEndsAtTheNextAttempt) {
    FakeView v;
    int attempts = 0;
    ReconnectHooks h;
    h.reintentaConectar = [&] {
        if (++attempts == 3)
            v.Cancelar = true;   // pressed while the third attempt ran
        return false;
    };
    h.openFlag = [] { return false; };
    // Cancelling must stop the loop before a fourth attempt, return false and still unload the
    // window.
    EXPECT_FALSE(reconectaServidor(v, 10, QString(), h));
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(v.unloaded, 1);
}

TEST(Reconnect, ReintentarStartsANewCycleAtOnce) {
    FakeView v;
    int attempts = 0;
    ReconnectHooks h;
    h.reintentaConectar = [&] {
        ++attempts;
        if (attempts == 2)
            v.Reintentar = true;
        return attempts == 5;
    };
    h.openFlag = [&] { return attempts >= 5; };
    EXPECT_TRUE(reconectaServidor(v, 10, QString(), h));
    EXPECT_EQ(v.shown, 2);   // the second cycle began after two attempts
    EXPECT_EQ(attempts, 5);
}

TEST(Reconnect, PercentRoundsHalfToEven) {
    // Ties go to the even neighbour, so 12.5 drops to 12 while 37.5 rises to 38.
    EXPECT_EQ(attemptPercent(1, 8), 12);    // 12.5
    EXPECT_EQ(attemptPercent(3, 8), 38);    // 37.5
    EXPECT_EQ(attemptPercent(1, 3), 33);
    EXPECT_EQ(attemptPercent(10, 10), 100);
}

TEST(Reconnect, WindowLayoutAndButtons) {
    FrmReconectar w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Intentando reconectar con el servidor\u2026"));
    EXPECT_EQ(w.size(), QSize(304, 127));
    EXPECT_FALSE(w.CmdReintentar->isEnabled());
    EXPECT_EQ(w.cmdCancelar->text(), QStringLiteral("Cerrar Sistema"));
    w.cmdCancelar->click();
    EXPECT_TRUE(w.Cancelar);
    // Qt ignores click() on a disabled button, so the retry button has to be enabled before its
    // flag can be tested.
    w.setRetryEnabled(true);
    w.CmdReintentar->click();
    EXPECT_TRUE(w.Reintentar);
}
