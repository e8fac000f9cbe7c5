#pragma once

#include <QIcon>
#include <QMap>

// The shared resource module: created at start-up before the main window and alive until the
// program ends. The windows take their action images from imgAtivas.
class TdmRepository {
public:
    TdmRepository();
    ~TdmRepository();
    TdmRepository(const TdmRepository&) = delete;
    TdmRepository& operator=(const TdmRepository&) = delete;

    // Index -> 16 x 16 picture; an index without a picture gives a null icon.
    QIcon imgAtivas(int index) const { return FImgAtivas.value(index); }

private:
    QMap<int, QIcon> FImgAtivas;
};

// The instance while one exists, else null (tests may run windows without it).
extern TdmRepository* dmRepository;

// The picture at that index of the shared image list, or a null icon without the module.
QIcon ImagemAtiva(int index);
