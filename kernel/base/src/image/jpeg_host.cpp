/*
 * Turns libjpeg's fatal errors into C++ exceptions, for compression and decompression alike, and
 * ties a compression object's destruction to its host's lifetime.
 */
#include "jpeg_host.h"

namespace ORVA
{
namespace
{
[[noreturn]] void throw_error_copy(j_common_ptr cinfo)
{
    throw jpeg_error_mgr(*cinfo->err);
}
} // namespace

jpeg_error_mgr *kernel_jpeg_error(jpeg_error_mgr &err)
{
    jpeg_std_error(&err);
    // Set after jpeg_std_error, which fills in the handlers and would put the default back.
    err.error_exit = throw_error_copy;
    return &err;
}

void source_fatal(j_compress_ptr cinfo, int code)
{
    cinfo->err->msg_code = code;
    (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    throw jpeg_error_mgr(*cinfo->err); // an exit that returns must not resume reading
}

jpeg_host::jpeg_host()
{
    cinfo.err = kernel_jpeg_error(err);
    jpeg_create_compress(&cinfo);
}

jpeg_host::~jpeg_host()
{
    jpeg_destroy_compress(&cinfo);
}
} // namespace ORVA
