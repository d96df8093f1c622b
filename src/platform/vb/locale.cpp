/*
 * Keeps an optional process-wide locale override behind a mutex; callers get a copy, or a
 * default-constructed QLocale while none is set.
 */
#include "platform/vb/locale.h"

#include <QMutex>
#include <optional>

namespace vb {
namespace {
QMutex g_mutex;
std::optional<QLocale> g_locale;
} // namespace

void setLocale(const QLocale& locale) {
    QMutexLocker lock(&g_mutex);
    g_locale = locale;
}

QLocale locale() {
    QMutexLocker lock(&g_mutex);
    return g_locale ? *g_locale : QLocale();
}

void resetLocale() {
    QMutexLocker lock(&g_mutex);
    g_locale.reset();
}

} // namespace vb
