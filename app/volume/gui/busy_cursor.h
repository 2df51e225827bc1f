#pragma once
// The wait cursor for as long as a long synchronous command runs.

#include <QApplication>
#include <QCursor>

namespace kestrave::volume {

class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace kestrave::volume
