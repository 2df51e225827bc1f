/* Median time of a small and a large tessik call made from C, for the Python wrapper's overhead:
     call_timing REPEATS     prints "small NS" and "large NS" (medians in nanoseconds) */
#define _POSIX_C_SOURCE 199309L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tessik.h>
#include <time.h>

static long long now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int ascending(const void* a, const void* b) {
  long long x = *(const long long*)a, y = *(const long long*)b;
  return (x > y) - (x < y);
}

static long long median(long long* times, int count) {
  qsort(times, (size_t)count, sizeof *times, ascending);
  return times[count / 2];
}

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? atoi(argv[1]) : 1001;
  long long* times = malloc(sizeof *times * (size_t)repeats);
  static int16_t small_in[4 * 16], small_out[4 * 16], slice[512 * 512], filtered[512 * 512];
  for (int i = 0; i < 512 * 512; ++i) slice[i] = (int16_t)((i * 7919) % 2000 - 1000);
  memcpy(small_in, slice, sizeof small_in);
  for (int i = 0; i < repeats; ++i) {
    long long start = now();
    mediantd(small_out, small_in, 16, 4);
    times[i] = now() - start;
  }
  printf("small %lld\n", median(times, repeats));
  const int large_repeats = repeats / 20 > 5 ? repeats / 20 : 5;
  for (int i = 0; i < large_repeats; ++i) {
    long long start = now();
    bilate2dct(slice, slice, filtered, 40.0f, 1.5f, 1.5f);
    times[i] = now() - start;
  }
  printf("large %lld\n", median(times, large_repeats));
  free(times);
  return 0;
}
