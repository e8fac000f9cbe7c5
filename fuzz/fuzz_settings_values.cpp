// The settings file as LoadUltimoAcesso reads it, every value through the decipher, and each
// loaded value enciphered and deciphered again.
#include "AppConfig.h"
#include "Encrypt.h"
#include "FuzzCheck.h"
#include "GV.h"
#include "ProgramFolder.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray& settingsPath()
{
    static QByteArray path;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder of our own; /dev/shm keeps the file out of the disk's way where there is one.
    QByteArray folder = (access("/dev/shm", W_OK) == 0 ? QByteArray("/dev/shm") : QByteArray("/tmp"))
        + "/vexlo-fuzz-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    settingsPath() = folder + "/VexloGED.cfg";
    AppConfig config;
    config.passphrase = QStringLiteral("Chave#2026!"); // the one the seeds were written under
    setAppConfig(config);
    setProgramFolder(QString::fromLocal8Bit(folder));
    std::atexit([] {
        unlink(settingsPath().constData());
        rmdir(settingsPath().left(settingsPath().lastIndexOf('/')).constData());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = open(settingsPath().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    const bool written = write(fd, data, size) == ssize_t(size);
    close(fd);
    FUZZ_CHECK(written);

    TGV state;
    state.LoadUltimoAcesso(); // a file that is there and readable loads without an error
    for (const QString& value :
        { state.User_Name_UltimoAcesso(), state.User_Senha_UltimoAcesso(), state.ImpressoraPadrao() }) {
        const QString stored = TEncrypt::EncryptString(value);
        FUZZ_CHECK(stored.size() % 4 == 0);
        FUZZ_CHECK(TEncrypt::DecryptString(stored) == value);
    }
    return 0;
}
