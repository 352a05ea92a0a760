// The page's side of the library that runs inside the program's module (passed to the linker
// with --js-library): standard input read from the page, and saved pictures handed to it.
mergeInto(LibraryManager.library, {
  // Reads of files other than standard input, as the file system does them: on the page's thread.
  lumivex_fs_read__deps: ['$SYSCALLS'],
  lumivex_fs_read__proxy: 'sync',
  lumivex_fs_read__sig: 'iiiii',
  lumivex_fs_read: function(fd, iov, iovcnt, pnum) {
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      var num = SYSCALLS.doReadv(stream, iov, iovcnt);
      HEAP32[pnum >> 2] = num;
      return 0;
    } catch (e) {
      if (typeof FS === 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },

  // Standard input read on a worker waits there for what the page is given (typed lines, or a
  // file named in the address); the page's own thread never waits, so it reads the usual way.
  fd_read__deps: ['lumivex_fs_read'],
  fd_read__proxy: false,
  fd_read__sig: 'iiiii',
  fd_read: function(fd, iov, iovcnt, pnum) {
    if (fd !== 0 || !ENVIRONMENT_IS_PTHREAD) return _lumivex_fs_read(fd, iov, iovcnt, pnum);
    var count = 0;
    for (var i = 0; i < iovcnt; i++) {
      var buffer = HEAP32[(iov + i * 8) >> 2];
      var length = HEAP32[(iov + i * 8 + 4) >> 2];
      if (length === 0) continue;
      count = _lumivex_web_read_stdin(buffer, length);
      break;
    }
    HEAP32[pnum >> 2] = count;
    return 0;
  },

  // A picture was saved (a script's shot): the page gets its name and bytes.
  lumivex_web_picture_saved__deps: ['$FS'],
  lumivex_web_picture_saved__proxy: 'sync',
  lumivex_web_picture_saved__sig: 'vi',
  lumivex_web_picture_saved: function(path) {
    var name = UTF8ToString(path);
    try {
      if (Module['lumivexPictureSaved']) Module['lumivexPictureSaved'](name, FS.readFile(name));
    } catch (e) {
      err('lumivex: the page could not read ' + name + ': ' + e);
    }
  },
});
