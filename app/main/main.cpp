// Placeholder until the main window lands: runs nothing but proves the shell links.
#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return 0;
}
