<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>SettingsTool</name>
    <message>
        <source>usage: vexloged-settings [--dir DIR] show
       vexloged-settings [--dir DIR] set-printer NAME

  show              print the remembered user name and default printer, and
                    whether a password is stored (the password is never shown)
  set-printer NAME  pin the workstation&apos;s default printer; the user name and
                    password stay as they are (an empty NAME clears the pin)
  --dir DIR         the program folder holding VexloGED.ini and VexloGED.cfg
                    (default: the folder of this tool)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings file: %1 (not present: nothing is remembered)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--dir needs a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown option &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no command given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>show takes no arguments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>set-printer takes exactly one printer name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default printer of %1 cleared.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default printer of %1 set to &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmGEDPrinterPrincipal</name>
    <message>
        <source>Aguarde, processando documentos pendentes...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aguarde, carregando documento para impressão ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aguarde, abrindo o documento ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L&amp;ogOff</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GED - Vexlo - impressão de documentos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documento pendentes para impressão</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmGED_Documento</name>
    <message>
        <source>Para iniciar impressão click no botão imprimir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível baixar o documento. Feche esta janela e tente imprimir de novo; nada foi impresso nem contado.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documento</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favor selecionar a impressora %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparando o carimbo ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enviando para a impressora ...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmLogin</name>
    <message>
        <source>Acesso </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usuario</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Senha</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usuario ou senha incorreta ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A resposta do serviço ao login não pôde ser lida: tem mais de %1 níveis aninhados.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
