// C exports of the test noise and the checksum.
#include "crc16.h"
#include "tessik.h"
#include "test_noise.h"

extern "C" {

void randominit(void) {
  tessik::seedNoiseFromClock();
}

void randomimg(int16_t* image, int32_t width, int32_t rows, float sd, float mean) {
  tessik::fillWithNoise(image, width, rows, sd, mean);
}

void randomadd(float* image, int32_t width, int32_t rows, float sd, float mean) {
  tessik::addNoise(image, width, rows, sd, mean);
}

int32_t CRC16(const uint8_t* data, int32_t length) {
  return tessik::crc16Arc(data, length);
}

}  // extern "C"
