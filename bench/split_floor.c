/* The floor for the conversion: reads a file with read(2) in 64 KiB blocks and cuts it into files
 * of LINES lines each (PREFIX.001, PREFIX.002, ...), written with write(2) in 64 KiB blocks.
 * Usage: memora_split_floor FILE PREFIX LINES */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 64 * 1024 };
static char in[kBlock], out[kBlock];
static size_t used;
static int file = -1, files;

static void flush_out(void) {
  for (size_t done = 0; done < used;) {
    ssize_t n = write(file, out + done, used - done);
    if (n <= 0) { perror("write"); exit(1); }
    done += (size_t)n;
  }
  used = 0;
}

static void put(const char* bytes, size_t n) {
  while (n > 0) {
    size_t room = kBlock - used, take = n < room ? n : room;
    memcpy(out + used, bytes, take);
    used += take, bytes += take, n -= take;
    if (used == kBlock) flush_out();
  }
}

static void next_file(const char* prefix) {
  char name[4096];
  if (file >= 0) { flush_out(); close(file); }
  snprintf(name, sizeof name, "%s.%03d", prefix, ++files);
  file = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (file < 0) { perror(name); exit(1); }
}

int main(int argc, char** argv) {
  if (argc != 4) { fprintf(stderr, "usage: %s FILE PREFIX LINES\n", argv[0]); return 2; }
  int input = open(argv[1], O_RDONLY);
  long lines_per_file = atol(argv[3]), lines = 0;
  if (input < 0 || lines_per_file < 1) { perror(argv[1]); return 1; }
  next_file(argv[2]);
  for (ssize_t got; (got = read(input, in, kBlock)) > 0;) {
    const char *from = in, *end = in + got;
    for (const char* line_end; (line_end = memchr(from, '\n', (size_t)(end - from))); ) {
      put(from, (size_t)(line_end + 1 - from));
      from = line_end + 1;
      if (++lines == lines_per_file) { lines = 0; next_file(argv[2]); }
    }
    put(from, (size_t)(end - from));
  }
  flush_out();
  close(file);
  return 0;
}
