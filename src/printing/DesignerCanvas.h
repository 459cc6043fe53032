#pragma once

#include "report/ReportDesign.h"

#include <QGraphicsView>
#include <QPixmap>
#include <QWidget>

class QGraphicsScene;
class TDesignerRuler;
class TDesignerView;

// The page of a design at true size: one scene unit is one template pixel
// (96 per inch), so zoom 100 % shows the paper as large as it is on a 96 dpi
// screen. Bands lie where they print on the first page (laid out by the engine
// with one row per data set), each with its title left of the paper; objects are
// painted by the renderer's own painting code. A scan of the shop's paper may
// lie under the page (never printed).
class TDesignerCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit TDesignerCanvas(TReportDesign *design, QWidget *parent = nullptr);
    ~TDesignerCanvas() override;

    TDesignerView *view() const { return m_view; }

    int page() const { return m_page; }
    TDesignRefs selectedObjects() const;
    int selectedBand() const { return m_band; } // -1: none
    void selectObjects(const TDesignRefs &refs);
    void selectBand(int band);

    double zoom() const;
    void setZoom(double factor); // 0.25 … 4
    void fitWidth();
    void fitPage();

    bool snapToGrid() const { return m_snap; }
    // The grid's spacing in template pixels (1 mm): an arrow key's step.
    static double gridStep();
    void setSnapToGrid(bool on);

    // Where an object lies in the scene (template pixels), for tests and the status line.
    QRectF objectSceneRect(const TDesignRef &ref) const;

    // Rebuilds the scene from the design, keeping the selection where it still exists.
    void rebuild();

Q_SIGNALS:
    void selectionChanged();
    void zoomChanged(double factor);
    void editObjectRequested(const TDesignRef &ref);

private:
    friend class TDesignerView;
    friend class TDesignerRuler;
    void updateRulers();

    TReportDesign *m_design;
    TDesignerView *m_view;
    QGraphicsScene *m_scene;
    TDesignerRuler *m_top;
    TDesignerRuler *m_left;
    int m_page = 0;
    int m_band = -1;
    bool m_snap = false;
    bool m_rebuilding = false;
    QString m_backgroundFile;
    QPixmap m_background;
    QHash<int, QRectF> m_bandRects; // band index → where it lies (scene)
};

// The view: selection, dragging, handles, keys and zoom.
class TDesignerView : public QGraphicsView
{
    Q_OBJECT
public:
    TDesignerView(TDesignerCanvas *canvas, QGraphicsScene *scene);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    double snapped(double value) const;
    double arrowStep(double position, int direction) const;

    TDesignerCanvas *m_canvas;
    Drag m_drag = Drag::None;
    QPointF m_start;
    int m_handle = -1;
    int m_dragBand = -1;
    double m_dragBandHeight = 0;
    QList<QPointF> m_itemStarts;
    int m_anchor = 0; // the one of them the mouse holds
    QRectF m_resizeStart;
    bool m_moved = false;
};
