// Where host errors become DOS error codes. Nothing else in the layer turns
// an errno into a code, so every service reports failures the same way.
#include <cerrno>

#include "platform/dos/dos.h"

namespace platform::dos {

std::int16_t dosError(int hostErrno, Op op) {
  switch (hostErrno) {
    case 0:
      return 0;
    case ENOENT:
      // A missing directory on the way is "path not found"; a missing last
      // name "file not found". A drive whose directory is gone is not ready.
      if (op == Op::Drive || op == Op::Info) return 21;
      return op == Op::Path ? 3 : 2;
    case ENOTDIR:
    case ENAMETOOLONG:
      return op == Op::Drive || op == Op::Info ? 21 : 3;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
      return 21;  // drive not ready
    case EACCES:
    case EPERM:
    case ELOOP:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
    case EMLINK:
      return op == Op::Open && hostErrno == EEXIST ? 80 : 5;
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    case EBADF:
      return 6;  // invalid handle
    case ENOMEM:
      return 8;  // insufficient memory
    case EXDEV:
      return 17;  // not the same device
    case EROFS:
      return 19;  // write-protected
    case EIO:
      // The critical-error codes of a device fault.
      if (op == Op::Read) return 11;                          // read fault
      if (op == Op::Write || op == Op::Truncate) return 10;   // write fault
      return 12;                                              // general failure
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // A full disk shortens a write instead (see write()); elsewhere it is
      // the directory or the file that cannot grow.
      return op == Op::Open || op == Op::Rename ? 5 : 39;
    case EINVAL:
    case EOVERFLOW:
      // Renaming a directory into itself is refused like any other bad move.
      return op == Op::Rename ? 5 : 87;  // access denied / invalid parameter
    case EAGAIN:
    case EDEADLK:
      return 33;  // lock violation
    default:
      return 12;  // general failure
  }
}

}  // namespace platform::dos
