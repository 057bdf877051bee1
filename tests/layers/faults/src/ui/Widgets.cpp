// Qt belongs to the platform alone.
#include <QWidget>
