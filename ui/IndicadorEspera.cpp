/*
 * Shows how long a running service call has been waiting, beside a cancel button. The call's
 * busyChanged and a 250 ms timer both lead to Mostrar, which reads the call's state afresh and
 * sets action, button, timer and text from it; esperaMudou goes out only after that.
 */
#include "IndicadorEspera.h"

#include "ActionButton.h"
#include "ServiceCall.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

TIndicadorEspera::TIndicadorEspera(TServiceCall& chamada, QAction* cancelar, QWidget* parent)
    : QWidget(parent)
    , FChamada(chamada)
    , FCancelar(cancelar)
    , lblEspera(new QLabel(this))
    , btnCancelar(new QPushButton(this))
    , FRelogio(new QTimer(this))
{
    lblEspera->setObjectName(QStringLiteral("lblEspera"));
    lblEspera->setAccessibleName(tr("Espera"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setFocusPolicy(Qt::TabFocus);
    BindButtonToAction(btnCancelar, FCancelar);
    btnCancelar->setVisible(false);
    FCancelar->setEnabled(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblEspera);
    layout->addWidget(btnCancelar);

    FRelogio->setInterval(250);
    connect(FRelogio, &QTimer::timeout, this, &TIndicadorEspera::Mostrar);
    connect(&FChamada, &TServiceCall::busyChanged, this, [this](bool esperando) {
        Mostrar();
        emit esperaMudou(esperando);
    });
}

bool TIndicadorEspera::Esperando() const
{
    return FChamada.running();
}

void TIndicadorEspera::Mostrar()
{
    const bool esperando = Esperando();
    // Must come before the lines below, which disable and hide the button while it still holds the
    // focus.
    if (!esperando && btnCancelar->hasFocus())
        emit focoLiberado();
    FCancelar->setEnabled(esperando);
    btnCancelar->setVisible(esperando);
    // Starting an active QTimer restarts its interval, so a running one is left alone.
    if (esperando && !FRelogio->isActive())
        FRelogio->start();
    else if (!esperando)
        FRelogio->stop();
    // Whole seconds, rounded down: 1999 ms gives 1 and an empty text, 2000 ms shows 2 s.
    const qint64 segundos = FChamada.elapsedMs() / 1000;
    lblEspera->setText(
        esperando && segundos >= 2 ? tr("Aguardando o serviço ... %1 s").arg(segundos) : QString());
}
