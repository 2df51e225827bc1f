#pragma once
// Stepping through the catalogue: to the next or previous tenth image, or to the last one.
// Indices are 0-based; -1 means the catalogue is empty and nothing moves.

namespace kestrave::series {

// ">>": the next multiple of 10 above the current 1-based image number, or the last image.
int nextTenthIndex(int currentIndex, int count);

// "<<": the largest multiple of 10 below the current 1-based image number, or image 1.
int previousTenthIndex(int currentIndex, int count);

// A click on the image number: the last image.
int lastImageIndex(int count);

}  // namespace kestrave::series
