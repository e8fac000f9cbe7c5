#pragma once

#include <QByteArray>
#include <QString>
#include <utility>

// A library opened at run time in a symbol scope of its own (RTLD_LOCAL): what it brings along
// takes no part in the program's own symbol lookups. dlopen by hand, not QLibrary: QLibrary also
// tries other names (a "lib" prefix, ".so", a haswell/ folder) and reports the last one's error,
// where the file asked for, and nothing else, is to be loaded and its own error shown.
class SharedLibrary {
public:
    SharedLibrary() = default;
    // FILE is a path, or a library name searched for as the dynamic linker does.
    explicit SharedLibrary(const QByteArray& file);
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    SharedLibrary& operator=(SharedLibrary&&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    // Why the open failed: the loader's text, and the system error it left (0 when none).
    const QString& errorText() const { return m_errorText; }
    int errorCode() const { return m_errorCode; }

    // Looks NAME up into ENTRY; the first name not found is kept in MISSING.
    template<typename T> void resolve(const char* name, T& entry, const char*& missing) const
    {
        entry = reinterpret_cast<T>(symbol(name));
        if (!entry && !missing)
            missing = name;
    }

private:
    void* symbol(const char* name) const;

    void* m_handle = nullptr;
    QString m_errorText;
    int m_errorCode = 0;
};

// Writes to standard error that FILE could not be loaded, and why.
void reportUnloadable(const char* file, const QString& reason);

// Opens FILE for the rest of the run and fills an entry-point table with FILL(library, table,
// missing). A library that cannot be opened, or lacks an entry point, gives null; the reason
// goes to standard error. Used for libraries needed only by some tasks, loaded when one is first
// asked for so that starting the program does not load them and all they pull in.
template<typename Api, typename Fill> const Api* loadEntryPoints(const char* file, Fill fill)
{
    // Kept, table and library together, until the process ends.
    struct Loaded {
        Api api;
        SharedLibrary library;
    };
    SharedLibrary library { QByteArray(file) };
    QString reason = library.errorText();
    if (library.isLoaded()) {
        Api api;
        const char* missing = nullptr;
        fill(library, api, missing);
        if (!missing)
            return &(new Loaded { api, std::move(library) })->api;
        reason = QStringLiteral("the entry point %1 is missing").arg(QLatin1String(missing));
    }
    reportUnloadable(file, reason);
    return nullptr;
}
