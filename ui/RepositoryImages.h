#pragma once

#include <QColor>
#include <QIcon>
#include <QMap>
#include <QString>

// The colours and font of the grids, as designed (font size in pixels at 120 pixels per inch).
struct TGridStyles {
    QString fontFamily = QStringLiteral("Calibri");
    int fontPixelSize = 17;
    QColor text { 0, 0, 0 };
    QColor background { 255, 255, 255 };
    QColor content { 255, 255, 255 };
    QColor contentEven { 255, 255, 255 };
    QColor contentOdd { 228, 239, 228 };
    QColor header { 166, 202, 240 };
    QColor filterBox { 255, 255, 225 };
    QColor footer { 255, 255, 225 };
    QColor footerText { 0, 0, 128 };
    QColor group { 226, 239, 241 };
    QColor groupByBox { 71, 213, 254 };
    QColor incSearch { 71, 213, 254 };
    QColor inactiveSelection { 164, 196, 235 };
    QColor indicator { 164, 196, 235 };
};

// The shared resource module: created at start-up before the main window and alive until the
// program ends. The windows take their action images from imgAtivas and the grids their styles.
class TdmRepository {
public:
    TdmRepository();
    ~TdmRepository();
    TdmRepository(const TdmRepository&) = delete;
    TdmRepository& operator=(const TdmRepository&) = delete;

    // Index -> 16 x 16 picture (with a 32 x 32 one for dense screens); an index without a
    // picture gives a null icon.
    QIcon imgAtivas(int index) const { return FImgAtivas.value(index); }
    const TGridStyles& EstilosGrid() const { return FEstilosGrid; }

private:
    QMap<int, QIcon> FImgAtivas;
    TGridStyles FEstilosGrid;
};

// The instance while one exists, else null (tests may run windows without it).
extern TdmRepository* dmRepository;

// The indexes of imgAtivas that the windows use.
inline constexpr int kImgCancela = 14;
inline constexpr int kImgFechar = 20;
inline constexpr int kImgImprimir = 59;
inline constexpr int kImgOK = 78;
inline constexpr int kImgLogin = 84;
inline constexpr int kImgLogOff = 143;

// The picture at that index of the shared image list, or a null icon without the module.
QIcon ImagemAtiva(int index);
// The module's grid styles, or the designed ones without the module.
const TGridStyles& EstilosGrid();
