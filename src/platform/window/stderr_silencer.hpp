#pragma once
// Keeps the messages that libraries print on stderr (SDL, Xlib, the GPU drivers) off the
// terminal the program was started from, and gives stderr back for the program's own words.
namespace voxline::window {

class StderrSilencer {
  public:
    StderrSilencer();
    ~StderrSilencer();
    StderrSilencer(const StderrSilencer&) = delete;
    StderrSilencer& operator=(const StderrSilencer&) = delete;
    // Puts stderr back as it was. Safe to call more than once.
    void release();

  private:
    int saved_ = -1;
};

}  // namespace voxline::window
