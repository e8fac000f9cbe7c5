#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QTimer;
class TServiceCall;

// While the call waits for the service: for how long (after two seconds) and the way out, a
// button bound to the cancel action, which is enabled only then. GUI thread only.
class TIndicadorEspera : public QWidget {
    Q_OBJECT

public:
    TIndicadorEspera(TServiceCall& chamada, QAction* cancelar, QWidget* parent);

    bool Esperando() const;

signals:
    // The wait began or ended.
    void esperaMudou(bool esperando);
    // The button is about to hide with the focus on it: a hidden button would pass the focus
    // along the tab chain, so its owner puts it where it belongs first.
    void focoLiberado();

private:
    void Mostrar();

    TServiceCall& FChamada;
    QAction* FCancelar;
    QLabel* lblEspera;
    QPushButton* btnCancelar;
    QTimer* FRelogio;
};
