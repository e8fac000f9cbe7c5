/*
 * Owns one dlopen() handle: the constructor opens it or records why it could not, and the
 * destructor closes it.
 */
#include "SharedLibrary.h"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <utility>

SharedLibrary::SharedLibrary(const QByteArray& file)
{
    // A successful or failed dlopen() need not set errno, so an older value could pass for its
    // error.
    errno = 0;
    m_handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_errorCode = errno;
        const char* reason = dlerror();
        m_errorText = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("cannot be loaded");
    }
}

SharedLibrary::~SharedLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

// The source is left with a null handle, so the library is closed only once.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_errorText(std::move(other.m_errorText))
    , m_errorCode(other.m_errorCode)
{
}

void* SharedLibrary::symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

void reportUnloadable(const char* file, const QString& reason)
{
    std::fprintf(stderr, "%s could not be loaded: %s\n", file, qPrintable(reason));
}
