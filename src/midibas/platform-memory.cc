// The platform layer over memory (see memrun.h). One run at a time: the
// run's files live in the state below while it lasts, and the end of the
// run comes back to MEMCONVERT by a long jump, past frames that hold
// nothing to clean up.
#include "memrun.h"

#include <setjmp.h>
#include <string.h>

#include "driver.h"
#include "platform.h"

static const PFILE INPUT = 1, LISTING = 2;

static struct {
  const char *name;
  const uint8_t *data;
  uint32_t size, offset;
  bool input_open, listing_open;
  MEMRUN *run;
  jmp_buf end;
} M;

void MEMCONVERT(const char *name, const uint8_t *data, uint32_t size, MEMRUN *run) {
  static ARGS args;
  memset(&args, 0, sizeof args);
  args.n = 1;
  strncpy(args.v[0], name, sizeof args.v[0] - 1);
  run->status = 0;
  run->listing_made = false;
  run->listing.clear();
  run->console.clear();
  M.name = args.v[0];
  M.data = data;
  M.size = size;
  M.offset = 0;
  M.input_open = M.listing_open = false;
  M.run = run;
  if (setjmp(M.end) == 0)
    RUN(&args);
  M.run = nullptr;
}

void plat_start(int, char **, ARGS *) {}

int plat_open_input(const char *path, PFILE *f) {
  if (strcmp(path, M.name) != 0)
    return 2;
  M.input_open = true;
  M.offset = 0;
  *f = INPUT;
  return 0;
}

int plat_read(PFILE f, void *buf, uint32_t len, uint32_t *got) {
  if (f != INPUT || !M.input_open)
    return 6;
  uint32_t n = M.size - M.offset;
  if (n > len)
    n = len;
  memcpy(buf, M.data + M.offset, n);
  M.offset += n;
  *got = n;
  return 0;
}

int plat_create(const char *, PFILE *f) {
  M.run->listing_made = M.listing_open = true;
  M.run->listing.clear();
  *f = LISTING;
  return 0;
}

int plat_write(PFILE f, const void *buf, uint32_t len) {
  if (f != LISTING || !M.listing_open)
    return 6;
  M.run->listing.append((const char *)buf, len);
  return 0;
}

int plat_close(PFILE f) {
  if (f == INPUT && M.input_open)
    M.input_open = false;
  else if (f == LISTING && M.listing_open)
    M.listing_open = false;
  else
    return 6;
  return 0;
}

int plat_console(const void *buf, uint32_t len) {
  M.run->console.append((const char *)buf, len);
  return 0;
}

int plat_readline(void) { return 0; }

void plat_exit(int status) {
  M.run->status = status;
  longjmp(M.end, 1);
}
