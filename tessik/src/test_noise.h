#pragma once
// Approximately Gaussian test noise from the C library's process-wide random source.

#include <cstdint>

namespace tessik {

void seedNoiseFromClock();
void fillWithNoise(int16_t* image, int width, int rows, float sd, float mean);
void addNoise(float* image, int width, int rows, float sd, float mean);

}  // namespace tessik
