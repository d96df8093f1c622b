#pragma once
// Runs a step in a child process as a clerk without the rights of the
// files' owner: a test run as root drops the child to "nobody" (65534), so
// that file permissions hold for it as they do for any user.
#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

constexpr uid_t kOtroUsuario = 65534;
constexpr int kSinCambiarUsuario = 99;

// The child's exit code (what `paso` returns, 0-98); kSinCambiarUsuario when
// it could not drop its rights, -1 when it did not exit.
inline int comoOtroUsuario(const std::function<int()>& paso) {
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(kOtroUsuario, kOtroUsuario, kOtroUsuario) != 0 ||
                                 ::setresuid(kOtroUsuario, kOtroUsuario, kOtroUsuario) != 0))
            ::_exit(kSinCambiarUsuario);
        ::_exit(paso());
    }
    int estado = 0;
    if (hijo < 0 || ::waitpid(hijo, &estado, 0) != hijo || !WIFEXITED(estado))
        return -1;
    return WEXITSTATUS(estado);
}

} // namespace testsupport
