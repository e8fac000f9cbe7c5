#include "RepositoryImages.h"

#include <QApplication>
#include <QStyle>

TdmRepository* dmRepository = nullptr;

TdmRepository::TdmRepository()
{
    QStyle* style = QApplication::style();
    FImgAtivas.insert(14, style->standardIcon(QStyle::SP_DialogCancelButton));
    FImgAtivas.insert(20, style->standardIcon(QStyle::SP_DialogCloseButton));
    FImgAtivas.insert(59, style->standardIcon(QStyle::SP_FileIcon));
    FImgAtivas.insert(78, style->standardIcon(QStyle::SP_DialogOkButton));
    FImgAtivas.insert(84, style->standardIcon(QStyle::SP_ArrowRight));
    FImgAtivas.insert(143, style->standardIcon(QStyle::SP_ArrowLeft));
    dmRepository = this;
}

TdmRepository::~TdmRepository()
{
    if (dmRepository == this)
        dmRepository = nullptr;
}

QIcon ImagemAtiva(int index)
{
    return dmRepository ? dmRepository->imgAtivas(index) : QIcon();
}
