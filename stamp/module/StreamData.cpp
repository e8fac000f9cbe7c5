#include "StreamData.h"

#include <memory>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>

namespace vxstamp {

std::string streamText(QPDFObjectHandle stream)
{
    Pl_Buffer buffer("content");
    stream.pipeStreamData(&buffer, 0, qpdf_dl_generalized, true, false);
    const std::shared_ptr<Buffer> data = buffer.getBufferSharedPointer();
    if (!data)
        return {};
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

void deflate(QPDFObjectHandle stream)
{
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    Pl_Buffer out("deflated");
    Pl_Flate flate("deflate", &out, Pl_Flate::a_deflate);
    flate.write(data->getBuffer(), data->getSize());
    flate.finish();
    const std::shared_ptr<Buffer> packed = out.getBufferSharedPointer();
    stream.replaceStreamData(
        std::string(reinterpret_cast<const char*>(packed->getBuffer()), packed->getSize()),
        QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
}

} // namespace vxstamp
