#ifndef ZELM_CANVASFIXTURESTRING_H
#define ZELM_CANVASFIXTURESTRING_H

#include <QList>
#include <QObject>
#include <memory>
#include <vector>

class Canvas;
class CanvasLine;
class FixtureItem;

// The chain of lines joining the centres of consecutive nodes of the
// fixture being edited, showing the node order. Owns its lines.
class CanvasFixtureString : public QObject
{
    Q_OBJECT
public:
    CanvasFixtureString(QObject *parent, Canvas *canvas);
    ~CanvasFixtureString() override;

    FixtureItem *fixture() const { return m_fixture; }
    bool isVisible() const { return m_visible; }
    int lineCount() const { return int(m_lines.size()); }
    CanvasLine *line(int i) const;

    void setVisible(bool on);
    void setFixture(FixtureItem *fixture);
    void updateString();

private:
    FixtureItem *m_fixture = nullptr;
    Canvas *m_canvas;
    bool m_visible = false;
    std::vector<std::unique_ptr<CanvasLine>> m_lines;
};

#endif
