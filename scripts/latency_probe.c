/* Key-down to presented frame, measured from outside the game on an X server (Xvfb):
 * presses a key through the XTEST extension, then reads the screen region given until
 * its pixels change, and reports the time. Between presses it waits until the region
 * has been still for a while, so that only the key's effect is timed.
 *   latency_probe X Y W H KEYSYM_A KEYSYM_B COUNT
 * Alternates the two keys (e.g. Left and Right) COUNT times; prints one time a line in
 * milliseconds, then min, median and max. Built and run by scripts/latency.sh. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int XTestFakeKeyEvent(Display*, unsigned int, Bool, unsigned long); /* libXtst */

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

static unsigned long Sum(Display* d, Window root, int x, int y, int w, int h) {
  XImage* im = XGetImage(d, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  unsigned long s = 1469598103934665603ul;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) s = (s ^ XGetPixel(im, i, j)) * 1099511628211ul;
  XDestroyImage(im);
  return s;
}

static int Cmp(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
  if (argc != 8) {
    fprintf(stderr, "usage: latency_probe X Y W H KEYSYM_A KEYSYM_B COUNT\n");
    return 2;
  }
  const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]), n = atoi(argv[7]);
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  Window root = DefaultRootWindow(d);
  const KeyCode keys[2] = {XKeysymToKeycode(d, XStringToKeysym(argv[5])), XKeysymToKeycode(d, XStringToKeysym(argv[6]))};
  double* t = calloc((size_t)n, sizeof *t);
  int got = 0;
  srand(1);
  for (int i = 0; i < n; ++i) {
    /* Still for 150 ms (more than four frames), then a random phase against the frame timer. */
    unsigned long last = Sum(d, root, x, y, w, h);
    double stillSince = Now();
    while (Now() - stillSince < 0.15) {
      usleep(2000);
      const unsigned long s = Sum(d, root, x, y, w, h);
      if (s != last) last = s, stillSince = Now();
    }
    usleep((useconds_t)(rand() % 33000));
    const unsigned long before = Sum(d, root, x, y, w, h);
    const double t0 = Now();
    XTestFakeKeyEvent(d, keys[i % 2], True, CurrentTime);
    XFlush(d);
    double t1 = 0;
    while (Now() - t0 < 1.0)
      if (Sum(d, root, x, y, w, h) != before) {
        t1 = Now();
        break;
      }
    XTestFakeKeyEvent(d, keys[i % 2], False, CurrentTime);
    XFlush(d);
    if (t1 > 0) {
      t[got++] = (t1 - t0) * 1e3;
      printf("%.1f\n", (t1 - t0) * 1e3);
    }
  }
  qsort(t, (size_t)got, sizeof *t, Cmp);
  if (got) printf("presses %d of %d: min %.1f ms, median %.1f ms, max %.1f ms\n", got, n, t[0], t[got / 2], t[got - 1]);
  XCloseDisplay(d);
  return got ? 0 : 1;
}
