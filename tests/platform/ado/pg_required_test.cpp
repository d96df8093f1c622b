// A PostgreSQL test without its server is skipped on a workstation, but
// fails under CI, so that a CI run cannot pass with none of them run.
#include "support/pg_server.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

class VariableCi {
public:
    explicit VariableCi(const char* valor) : antes_(qEnvironmentVariableIsSet("CI") ? std::optional(qgetenv("CI")) : std::nullopt) {
        if (valor)
            qputenv("CI", valor);
        else
            qunsetenv("CI");
    }
    ~VariableCi() {
        if (antes_)
            qputenv("CI", *antes_);
        else
            qunsetenv("CI");
    }

private:
    std::optional<QByteArray> antes_;
};

void sinServidor() { SKIP_WITHOUT_POSTGRES(std::string("conexión rechazada")); }

TEST(PostgresObligatorio, OnlyUnderCi) {
    const struct {
        const char* ci;
        bool obligatorio;
    } casos[] = {{nullptr, false}, {"", false}, {"false", false}, {"true", true}, {"TRUE", true}, {"1", true}};
    for (const auto& c : casos) {
        VariableCi ci(c.ci);
        EXPECT_EQ(testsupport::postgresRequired(), c.obligatorio) << (c.ci ? c.ci : "(sin CI)");
    }
}

TEST(PostgresObligatorio, UnderCiAMissingServerFailsTheTest) {
    VariableCi ci("true");
    EXPECT_FATAL_FAILURE(sinServidor(), "PostgreSQL no disponible (obligatorio en CI): conexión rechazada");
}

} // namespace
