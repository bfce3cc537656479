// veldcopy: reads one VELD file with the checker's validation and dump, and
// writes the loaded tables to a second file. A consistent file comes back
// byte for byte.
//
// Writing tens of megabytes costs about a third of what reading and dumping
// them does, so when both paths are plain files the copy is made by a second
// process: it reads the same file quietly and writes the output while this
// one prints the dump, and the two run side by side. What the writer says
// (open or write errors) is sent back through a pipe and printed after the
// dump, where a sequential run prints it. If the second process cannot be
// started or does not finish normally, this process writes the file itself
// after its read, so the result never depends on the second process.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "veld.h"

namespace {

pid_t writer_pid = -1;

// A fatal format error ends this process with status 255 before anything is
// written; the writer process, which read the same bytes, stops at the same
// test, but is stopped here too in case the file changed between the reads.
void stop_writer_and_exit() {
  if (writer_pid > 0) {
    kill(writer_pid, SIGKILL);
    waitpid(writer_pid, nullptr, 0);
  }
  std::exit(-1);
}

bool same_file(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The copy can be written beside the dump when the input is a regular file
// (a pipe can be read only once), the output is a regular file or does not
// exist yet, and the output is neither the input nor one of the standard
// streams (both would see the output change while they are read or written).
bool can_write_beside(const char *in, const char *out) {
  struct stat si, so;
  if (stat(in, &si) != 0 || !S_ISREG(si.st_mode)) return false;
  if (stat(out, &so) != 0) return errno == ENOENT;
  if (!S_ISREG(so.st_mode) || same_file(si, so)) return false;
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat ss;
    if (fstat(fd, &ss) == 0 && same_file(ss, so)) return false;
  }
  return true;
}

// In the writer process: standard output is dropped, standard error is
// dropped while reading and sent to the pipe while writing.
void writer_output(int stream, const char *data, size_t len, void *ctx) {
  const int fd = *static_cast<int *>(ctx);
  if (stream != 2 || fd < 0) return;
  while (len) {
    const ssize_t k = write(fd, data, len);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return;
    data += k, len -= size_t(k);
  }
}

[[noreturn]] void run_writer(const char *in, const char *out, int report_fd) {
  int to = -1;
  veld_set_output_mode(veld_output::quiet);
  veld_set_writer(writer_output, &to);
  veldread(in);
  to = report_fd;
  veldwrite(out);  // says itself when nothing was loaded
  veld_flush();
  _exit(0);
}

// Starts the writer process; returns the read end of its report pipe, or -1
// when it could not be started.
int start_writer(const char *in, const char *out) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return -1;
  std::fflush(nullptr);
  writer_pid = fork();
  if (writer_pid == 0) {
    close(p[0]);
    run_writer(in, out, p[1]);
  }
  close(p[1]);
  if (writer_pid < 0) {
    close(p[0]);
    return -1;
  }
  return p[0];
}

// Waits for the writer and passes on what it reported; false if it did not
// finish normally (its file may then be incomplete and must be written again).
bool finish_writer(int report_fd) {
  std::string said;
  char chunk[4096];
  for (ssize_t k; (k = read(report_fd, chunk, sizeof chunk)) != 0;) {
    if (k < 0) {
      if (errno == EINTR) continue;
      break;
    }
    said.append(chunk, size_t(k));
  }
  close(report_fd);
  int st = 0;
  while (waitpid(writer_pid, &st, 0) < 0 && errno == EINTR) {
  }
  writer_pid = -1;
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return false;
  veld_flush();
  std::fwrite(said.data(), 1, said.size(), stderr);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fputs("usage: veldcopy input.veld output.veld\n", stderr);
    return 2;
  }
  const int report = can_write_beside(argv[1], argv[2]) ? start_writer(argv[1], argv[2]) : -1;
  if (report >= 0) veld_set_fatal_handler(stop_writer_and_exit);
  veldread(argv[1]);
  if (report >= 0 && finish_writer(report)) return 0;
  // After a failed read nothing is loaded: veldwrite says so and leaves the
  // output file alone.
  veldwrite(argv[2]);
  return 0;
}
