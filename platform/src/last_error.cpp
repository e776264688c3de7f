#include <platform/last_error.h>
#include <platform/win32_codes.h>

#include <cerrno>

namespace platform
{
namespace
{
thread_local uint32_t t_last_error = ERROR_SUCCESS;
thread_local uint32_t t_crt_dos_error = ERROR_SUCCESS;
} // namespace

void set_last_error(uint32_t code)
{
    t_last_error = code;
}

uint32_t get_last_error()
{
    return t_last_error;
}

void set_crt_dos_error(uint32_t code)
{
    t_crt_dos_error = code;
}

uint32_t get_crt_dos_error()
{
    return t_crt_dos_error;
}

uint32_t win32_error_from_errno(int err, errno_target target)
{
    switch (err)
    {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
        return target == errno_target::file ? ERROR_FILE_EXISTS : ERROR_ALREADY_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EIO:
        return ERROR_IO_DEVICE;
    // What opening a process that does not exist, and using a handle that is not one, give there.
    case ESRCH:
        return ERROR_INVALID_PARAMETER;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

uint32_t set_last_error_from_errno(int err, errno_target target)
{
    const uint32_t code = win32_error_from_errno(err, target);
    set_last_error(code);
    return code;
}
} // namespace platform
