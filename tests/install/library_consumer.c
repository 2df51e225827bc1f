/* A C program of an outside caller, built only from the installed headers and libraries: one
   call into each library, each checked. */
#include <lumra.h>
#include <stdio.h>
#include <tessik.h>

int main(void) {
  const int16_t source[4] = {-1024, 0, 3071, 7};
  int16_t copy[4] = {0, 0, 0, 0};
  var2trn(copy, source, 4);
  for (int i = 0; i < 4; ++i) {
    if (copy[i] != source[i]) {
      fprintf(stderr, "tessik var2trn: element %d is %d, not %d\n", i, copy[i], source[i]);
      return 1;
    }
  }
  const int32_t value = 123456789;
  int32_t echoed = 0;
  vr3dtst(&echoed, &value);
  if (echoed != value) {
    fprintf(stderr, "lumra vr3dtst: %d, not %d\n", echoed, value);
    return 1;
  }
  puts("tessik and lumra called through the installed headers and libraries");
  return 0;
}
