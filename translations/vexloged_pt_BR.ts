<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>AppConfig</name>
    <message>
        <source>The configuration file &quot;%1&quot; was not found.</source>
        <translation>O arquivo de configuração &quot;%1&quot; não foi encontrado.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; cannot be read: %2</source>
        <translation>O arquivo de configuração &quot;%1&quot; não pode ser lido: %2</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has no Passphrase in its [settings] section; the remembered values cannot be enciphered without it.</source>
        <translation>O arquivo de configuração &quot;%1&quot; não tem Passphrase na seção [settings]; sem ela os valores lembrados não podem ser cifrados.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; names the code page &quot;%2&quot;, which this system does not know.</source>
        <translation>O arquivo de configuração &quot;%1&quot; indica a página de código &quot;%2&quot;, que este sistema não conhece.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has no BaseURL in its [service] section; the document service cannot be reached without it.</source>
        <translation>O arquivo de configuração &quot;%1&quot; não tem BaseURL na seção [service]; sem ela o serviço de documentos não pode ser acessado.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has a BaseURL in its [service] section that is not an http:// or https:// address (such as http://server:9006); the document service cannot be reached with it.</source>
        <translation>O arquivo de configuração &quot;%1&quot; tem na seção [service] uma BaseURL que não é um endereço http:// ou https:// (como http://servidor:9006); com ela o serviço de documentos não pode ser acessado.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has a Stamp in its [print] section that cannot be used: %2.</source>
        <translation>O arquivo de configuração &quot;%1&quot; tem na seção [print] um Stamp que não pode ser usado: %2.</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has a Watermark in its [print] section that is not UTF-8 text (save the file as UTF-8).</source>
        <translation>O arquivo de configuração &quot;%1&quot; tem na seção [print] uma Watermark que não é texto UTF-8 (salve o arquivo como UTF-8).</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; names in its [settings] section the CodePage &quot;%2&quot;, which is not an 8-bit code page (one character for every byte, such as WINDOWS-1252).</source>
        <translation>O arquivo de configuração &quot;%1&quot; indica na seção [settings] a CodePage &quot;%2&quot;, que não é uma página de código de 8 bits (um caractere para cada byte, como WINDOWS-1252).</translation>
    </message>
    <message>
        <source>The configuration file &quot;%1&quot; has a QR in its [print] section that cannot be used: %2.</source>
        <translation>O arquivo de configuração &quot;%1&quot; tem na seção [print] um QR que não pode ser usado: %2.</translation>
    </message>
</context>
<context>
    <name>CupsJob</name>
    <message>
        <source>The printer &quot;%1&quot; cannot be reached: the printing system&apos;s library (%2) could not be loaded</source>
        <translation>A impressora &quot;%1&quot; não pode ser acessada: a biblioteca do sistema de impressão (%2) não pôde ser carregada</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; was not found: %2</source>
        <translation>A impressora &quot;%1&quot; não foi encontrada: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; cannot be reached: %2</source>
        <translation>A impressora &quot;%1&quot; não pode ser acessada: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; did not tell its settings: %2</source>
        <translation>A impressora &quot;%1&quot; não informou suas configurações: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; did not accept the print job: %2</source>
        <translation>A impressora &quot;%1&quot; não aceitou o trabalho de impressão: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; did not accept the document: %2</source>
        <translation>A impressora &quot;%1&quot; não aceitou o documento: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; stopped taking the document: %2</source>
        <translation>A impressora &quot;%1&quot; parou de receber o documento: %2</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; did not take the document: %2</source>
        <translation>A impressora &quot;%1&quot; não recebeu o documento: %2</translation>
    </message>
    <message>
        <source>the printing system&apos;s library (%1) could not be loaded</source>
        <translation>a biblioteca do sistema de impressão (%1) não pôde ser carregada</translation>
    </message>
</context>
<context>
    <name>CurrentPrinter</name>
    <message>
        <source>There is no default printer currently selected</source>
        <translation>Não há nenhuma impressora padrão selecionada</translation>
    </message>
    <message>
        <source>Operation not supported on selected printer</source>
        <translation>Operação não suportada pela impressora selecionada</translation>
    </message>
</context>
<context>
    <name>DownloadStatusText</name>
    <message>
        <source>%1 de %2 %3</source>
        <translation>%1 de %2 %3</translation>
    </message>
    <message>
        <source>Aguarde, carregando documento para impressão ... </source>
        <translation>Aguarde, carregando documento para impressão ... </translation>
    </message>
    <message>
        <source>Enviando para a impressora ... </source>
        <translation>Enviando para a impressora ... </translation>
    </message>
</context>
<context>
    <name>Encrypt</name>
    <message>
        <source>The value cipher of the settings file could not run: the system&apos;s cryptography library (%1) could not be loaded.</source>
        <translation>A cifra dos valores do arquivo de preferências não pôde ser executada: a biblioteca de criptografia do sistema (%1) não pôde ser carregada.</translation>
    </message>
    <message>
        <source>The value cipher of the settings file could not run: the system&apos;s AES-256 implementation reported an error.</source>
        <translation>A cifra dos valores do arquivo de preferências não pôde ser executada: a implementação AES-256 do sistema informou um erro.</translation>
    </message>
    <message>
        <source>The value cipher of the settings file could not run: the system&apos;s random source gave no nonce.</source>
        <translation>A cifra dos valores do arquivo de preferências não pôde ser executada: a fonte aleatória do sistema não forneceu um nonce.</translation>
    </message>
    <message>
        <source>The value cipher of the settings file has no passphrase: set Passphrase in the [settings] section of VexloGED.ini.</source>
        <translation>A cifra dos valores do arquivo de preferências não tem senha: defina Passphrase na seção [settings] do VexloGED.ini.</translation>
    </message>
</context>
<context>
    <name>FDMemTable</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; não é um valor inteiro válido</translation>
    </message>
    <message>
        <source>Cannot add the field &apos;%1&apos; to an open table</source>
        <translation>Não é possível adicionar o campo &apos;%1&apos; a uma tabela aberta</translation>
    </message>
    <message>
        <source>Duplicate field name &apos;%1&apos;</source>
        <translation>Nome de campo duplicado &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found</source>
        <translation>Campo &apos;%1&apos; não encontrado</translation>
    </message>
    <message>
        <source>The table has no row to edit</source>
        <translation>A tabela não tem linha para editar</translation>
    </message>
    <message>
        <source>Row %1 is outside the table</source>
        <translation>A linha %1 está fora da tabela</translation>
    </message>
    <message>
        <source>The answer is too large to be held as a table</source>
        <translation>A resposta é grande demais para ser guardada como tabela</translation>
    </message>
    <message>
        <source>Field index %1 out of range</source>
        <translation>Índice de campo %1 fora do intervalo</translation>
    </message>
    <message>
        <source>Cannot perform this operation on a closed table</source>
        <translation>Não é possível executar esta operação numa tabela fechada</translation>
    </message>
    <message>
        <source>The table is not in edit or insert mode</source>
        <translation>A tabela não está em modo de edição ou inserção</translation>
    </message>
</context>
<context>
    <name>FileStore</name>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>Não é possível gravar o arquivo &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Não é possível criar o arquivo &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Não é possível abrir o arquivo &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Não é possível ler o arquivo &quot;%1&quot;. %2</translation>
    </message>
</context>
<context>
    <name>JobFollower</name>
    <message numerus="yes">
        <source>Waiting in the print queue: %n job(s) ahead</source>
        <translation>
            <numerusform>Aguardando na fila de impressão: %n trabalho à frente</numerusform>
            <numerusform>Aguardando na fila de impressão: %n trabalhos à frente</numerusform>
        </translation>
    </message>
    <message>
        <source>Print %1</source>
        <translation>Impressão %1</translation>
    </message>
    <message>
        <source>Print %1: %2</source>
        <translation>Impressão %1: %2</translation>
    </message>
    <message>
        <source>no reason given</source>
        <translation>sem motivo informado</translation>
    </message>
    <message>
        <source>Printer stopped: %1</source>
        <translation>Impressora parada: %1</translation>
    </message>
    <message>
        <source>Held in the print queue</source>
        <translation>Retida na fila de impressão</translation>
    </message>
    <message>
        <source>Waiting in the print queue</source>
        <translation>Aguardando na fila de impressão</translation>
    </message>
    <message>
        <source>Printing page %1 of %2</source>
        <translation>Imprimindo a página %1 de %2</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Imprimindo</translation>
    </message>
</context>
<context>
    <name>JobStatus</name>
    <message>
        <source>cancelled by its owner</source>
        <translation>cancelada pelo usuário</translation>
    </message>
    <message>
        <source>printed</source>
        <translation>impressa</translation>
    </message>
    <message>
        <source>aborted</source>
        <translation>abortada</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>cancelada</translation>
    </message>
    <message>
        <source>delivered to the printer</source>
        <translation>entregue à impressora</translation>
    </message>
    <message>
        <source>cancelled by an administrator</source>
        <translation>cancelada por um administrador</translation>
    </message>
    <message>
        <source>cancelled at the printer</source>
        <translation>cancelada na impressora</translation>
    </message>
    <message>
        <source>the document could not be printed</source>
        <translation>o documento não pôde ser impresso</translation>
    </message>
    <message>
        <source>cancelled in the print system</source>
        <translation>cancelada no sistema de impressão</translation>
    </message>
    <message>
        <source>the print system gave up on the job</source>
        <translation>o sistema de impressão desistiu do trabalho</translation>
    </message>
    <message>
        <source>the print system does not know the job</source>
        <translation>o sistema de impressão não conhece o trabalho</translation>
    </message>
    <message>
        <source>the print system refused</source>
        <translation>o sistema de impressão recusou</translation>
    </message>
</context>
<context>
    <name>JsonTable</name>
    <message>
        <source>a text</source>
        <translation>um texto</translation>
    </message>
    <message>
        <source>a number</source>
        <translation>um número</translation>
    </message>
    <message>
        <source>The answer holds %1 where a row object was expected; it can go into a table of exactly one column, and this one has %2.</source>
        <translation>A resposta traz %1 onde se esperava um objeto de linha; isso só cabe numa tabela de exatamente uma coluna, e esta tem %2.</translation>
    </message>
    <message>
        <source>The answer has the keys &apos;%1&apos; and &apos;%2&apos;, which are the same when letter case is ignored; they cannot both be columns of a table.</source>
        <translation>A resposta tem as chaves &apos;%1&apos; e &apos;%2&apos;, que são iguais sem considerar maiúsculas e minúsculas; as duas não podem ser colunas de uma tabela.</translation>
    </message>
    <message>
        <source>The service&apos;s answer is not valid JSON: %1 (at byte %2).</source>
        <translation>A resposta do serviço não é JSON válido: %1 (no byte %2).</translation>
    </message>
    <message>
        <source>The service&apos;s answer is neither a JSON object nor an array.</source>
        <translation>A resposta do serviço não é um objeto nem uma lista JSON.</translation>
    </message>
</context>
<context>
    <name>PdfDocument</name>
    <message>
        <source>Not enough memory to draw page %1</source>
        <translation>Memória insuficiente para desenhar a página %1</translation>
    </message>
</context>
<context>
    <name>PdfDocumentPrinter</name>
    <message>
        <source>Function argument &quot;%1&quot; (%2) out of range</source>
        <translation>Argumento de função &quot;%1&quot; (%2) fora do intervalo</translation>
    </message>
    <message>
        <source>, só as ímpares</source>
        <translation>, só as ímpares</translation>
    </message>
    <message>
        <source>, só as pares</source>
        <translation>, só as pares</translation>
    </message>
    <message>
        <source>Nenhuma página do documento (%1 no total) está entre as páginas escolhidas (%2%3). Escolha outras páginas.</source>
        <translation>Nenhuma página do documento (%1 no total) está entre as páginas escolhidas (%2%3). Escolha outras páginas.</translation>
    </message>
    <message>
        <source>Várias páginas numa folha só se imprimem com o documento inteiro. Escolha todas as páginas ou uma página por folha.</source>
        <translation>Várias páginas numa folha só se imprimem com o documento inteiro. Escolha todas as páginas ou uma página por folha.</translation>
    </message>
    <message>
        <source>A impressão em arquivo não põe várias páginas numa folha. Escolha uma página por folha ou uma impressora.</source>
        <translation>A impressão em arquivo não põe várias páginas numa folha. Escolha uma página por folha ou uma impressora.</translation>
    </message>
    <message>
        <source>A impressão em arquivo não imprime frente e verso. Escolha só a frente ou uma impressora.</source>
        <translation>A impressão em arquivo não imprime frente e verso. Escolha só a frente ou uma impressora.</translation>
    </message>
    <message>
        <source>The stamped document was not prepared; nothing was printed.</source>
        <translation>O documento carimbado não foi preparado; nada foi impresso.</translation>
    </message>
    <message>
        <source>The print could not be started on &quot;%1&quot;</source>
        <translation>A impressão não pôde ser iniciada em &quot;%1&quot;</translation>
    </message>
    <message>
        <source>todas</source>
        <translation>todas</translation>
    </message>
</context>
<context>
    <name>PdfEngine</name>
    <message>
        <source>System Error.  Code: %1.<byte value="xd"/>
%2%3</source>
        <translation>System Error.  Code: %1.<byte value="xd"/>
%2%3</translation>
    </message>
    <message>
        <source>Symbol &quot;%1&quot; was not found in %2</source>
        <translation>O símbolo &quot;%1&quot; não foi encontrado em %2</translation>
    </message>
    <message>
        <source>%1 is not loaded</source>
        <translation>%1 não está carregado</translation>
    </message>
    <message>
        <source>No error</source>
        <translation>Nenhum erro</translation>
    </message>
    <message>
        <source>File not found or can&apos;t be opened</source>
        <translation>Arquivo não encontrado ou não pode ser aberto</translation>
    </message>
    <message>
        <source>File is not a PDF document or is corrupted</source>
        <translation>O arquivo não é um documento PDF ou está corrompido</translation>
    </message>
    <message>
        <source>Password required oder invalid password</source>
        <translation>Senha necessária ou senha inválida</translation>
    </message>
    <message>
        <source>Security schema is not support</source>
        <translation>Esquema de segurança não suportado</translation>
    </message>
    <message>
        <source>Page does not exist or data error</source>
        <translation>A página não existe ou erro nos dados</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erro desconhecido</translation>
    </message>
</context>
<context>
    <name>PdfStamp</name>
    <message>
        <source>its PDF cannot be read for rewriting (%1)</source>
        <translation>seu PDF não pode ser lido para ser reescrito (%1)</translation>
    </message>
    <message>
        <source>it opens only with a password</source>
        <translation>ele só abre com senha</translation>
    </message>
    <message>
        <source>The stamp cannot be added to the document: %1.</source>
        <translation>O carimbo não pode ser adicionado ao documento: %1.</translation>
    </message>
</context>
<context>
    <name>PrintFollowUp</name>
    <message>
        <source>The print still waits on the printer %1 after 5 minutes: %2</source>
        <translation>A impressão ainda aguarda na impressora %1 depois de 5 minutos: %2</translation>
    </message>
    <message>
        <source>The print %1 on the printer %2 did not come out: %3 (%4). It stays counted.</source>
        <translation>A impressão %1 na impressora %2 não saiu: %3 (%4). Ela continua contada.</translation>
    </message>
</context>
<context>
    <name>QueueState</name>
    <message>
        <source>out of paper</source>
        <translation>sem papel</translation>
    </message>
    <message>
        <source>paper needed</source>
        <translation>falta papel</translation>
    </message>
    <message>
        <source>paper low</source>
        <translation>pouco papel</translation>
    </message>
    <message>
        <source>paper jam</source>
        <translation>papel atolado</translation>
    </message>
    <message>
        <source>toner low</source>
        <translation>pouco toner</translation>
    </message>
    <message>
        <source>out of toner</source>
        <translation>sem toner</translation>
    </message>
    <message>
        <source>ink or toner low</source>
        <translation>pouca tinta ou toner</translation>
    </message>
    <message>
        <source>out of ink or toner</source>
        <translation>sem tinta ou toner</translation>
    </message>
    <message>
        <source>waste container almost full</source>
        <translation>recipiente de resíduos quase cheio</translation>
    </message>
    <message>
        <source>waste container full</source>
        <translation>recipiente de resíduos cheio</translation>
    </message>
    <message>
        <source>cover open</source>
        <translation>tampa aberta</translation>
    </message>
    <message>
        <source>door open</source>
        <translation>porta aberta</translation>
    </message>
    <message>
        <source>paper tray missing</source>
        <translation>bandeja de papel ausente</translation>
    </message>
    <message>
        <source>output tray full</source>
        <translation>bandeja de saída cheia</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>desconectada</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>pausada</translation>
    </message>
    <message>
        <source>switched off</source>
        <translation>desligada</translation>
    </message>
    <message>
        <source>not answering</source>
        <translation>não responde</translation>
    </message>
    <message>
        <source>connecting to the printer</source>
        <translation>conectando à impressora</translation>
    </message>
    <message>
        <source>the print queue is full</source>
        <translation>a fila de impressão está cheia</translation>
    </message>
    <message>
        <source>no reason given</source>
        <translation>sem motivo informado</translation>
    </message>
    <message>
        <source>The printer %1 is stopped: %2</source>
        <translation>A impressora %1 está parada: %2</translation>
    </message>
    <message>
        <source>The printer %1 is not accepting jobs: %2</source>
        <translation>A impressora %1 não está aceitando trabalhos: %2</translation>
    </message>
    <message>
        <source>The printer %1 warns: %2</source>
        <translation>A impressora %1 avisa: %2</translation>
    </message>
</context>
<context>
    <name>Stamp</name>
    <message>
        <source>the stamp module %1 could not be loaded</source>
        <translation>o módulo de carimbo %1 não pôde ser carregado</translation>
    </message>
    <message>
        <source>The QR code of the stamp cannot be made: %1.</source>
        <translation>O código QR do carimbo não pode ser gerado: %1.</translation>
    </message>
    <message>
        <source>the address is too long for the code (%1 bytes; a code on the page holds at most 213)</source>
        <translation>o endereço é longo demais para o código (%1 bytes; um código na página comporta no máximo 213)</translation>
    </message>
    <message>
        <source>The stamp cannot be added to the document: %1.</source>
        <translation>O carimbo não pode ser adicionado ao documento: %1.</translation>
    </message>
    <message>
        <source>the stamp&apos;s font %1 cannot be loaded (install fonts-dejavu-core)</source>
        <translation>a fonte %1 do carimbo não pode ser carregada (instale fonts-dejavu-core)</translation>
    </message>
</context>
<context>
    <name>StampTemplate</name>
    <message>
        <source>the &quot;}&quot; at character %1 closes no field (write &quot;}}&quot; for a brace)</source>
        <translation>o &quot;}&quot; no caractere %1 não fecha nenhum campo (escreva &quot;}}&quot; para uma chave)</translation>
    </message>
    <message>
        <source>the field opened at character %1 is not closed with &quot;}&quot;</source>
        <translation>o campo aberto no caractere %1 não é fechado com &quot;}&quot;</translation>
    </message>
    <message>
        <source>it is not UTF-8 text (save the file as UTF-8)</source>
        <translation>não é texto UTF-8 (salve o arquivo como UTF-8)</translation>
    </message>
    <message>
        <source>{%1} at character %2 is not a field; the fields are {%3}</source>
        <translation>{%1} no caractere %2 não é um campo; os campos são {%3}</translation>
    </message>
</context>
<context>
    <name>TAutostart</name>
    <message>
        <source>Cannot write the autostart entry %1: %2</source>
        <translation>Não é possível gravar a entrada de início automático %1: %2</translation>
    </message>
    <message>
        <source>Cannot remove the autostart entry %1: %2</source>
        <translation>Não é possível apagar a entrada de início automático %1: %2</translation>
    </message>
</context>
<context>
    <name>TAutostartAction</name>
    <message>
        <source>Iniciar com a sessão</source>
        <translation>Iniciar com a sessão</translation>
    </message>
</context>
<context>
    <name>TAvisosDesktop</name>
    <message>
        <source>Documento do registro %1</source>
        <translation>Documento do registro %1</translation>
    </message>
    <message>
        <source>Novo documento para impressão</source>
        <translation>Novo documento para impressão</translation>
    </message>
    <message>
        <source>%1 novos documentos para impressão</source>
        <translation>%1 novos documentos para impressão</translation>
    </message>
    <message>
        <source>e mais %1</source>
        <translation>e mais %1</translation>
    </message>
    <message>
        <source>Impressão recusada pelo serviço</source>
        <translation>Impressão recusada pelo serviço</translation>
    </message>
    <message>
        <source>O serviço se recusou a contar uma impressão do registro %1, feita em %2. A folha já foi impressa; avise o administrador do sistema.</source>
        <translation>O serviço se recusou a contar uma impressão do registro %1, feita em %2. A folha já foi impressa; avise o administrador do sistema.</translation>
    </message>
    <message>
        <source>%1 impressões recusadas pelo serviço</source>
        <translation>%1 impressões recusadas pelo serviço</translation>
    </message>
    <message>
        <source>O serviço se recusou a contar as impressões dos registros %1. As folhas já foram impressas; avise o administrador do sistema.</source>
        <translation>O serviço se recusou a contar as impressões dos registros %1. As folhas já foram impressas; avise o administrador do sistema.</translation>
    </message>
    <message>
        <source>Impressão abortada</source>
        <translation>Impressão abortada</translation>
    </message>
    <message>
        <source>Impressão cancelada</source>
        <translation>Impressão cancelada</translation>
    </message>
    <message>
        <source>A impressão na impressora %1 foi abortada.</source>
        <translation>A impressão na impressora %1 foi abortada.</translation>
    </message>
    <message>
        <source>A impressão na impressora %1 foi cancelada.</source>
        <translation>A impressão na impressora %1 foi cancelada.</translation>
    </message>
    <message>
        <source>A impressão na impressora %1 foi abortada: %2</source>
        <translation>A impressão na impressora %1 foi abortada: %2</translation>
    </message>
    <message>
        <source>A impressão na impressora %1 foi cancelada: %2</source>
        <translation>A impressão na impressora %1 foi cancelada: %2</translation>
    </message>
    <message>
        <source>Impressão concluída</source>
        <translation>Impressão concluída</translation>
    </message>
    <message>
        <source>O documento saiu na impressora %1.</source>
        <translation>O documento saiu na impressora %1.</translation>
    </message>
    <message>
        <source>O documento foi entregue à impressora %1.</source>
        <translation>O documento foi entregue à impressora %1.</translation>
    </message>
    <message>
        <source>Impressão parada</source>
        <translation>Impressão parada</translation>
    </message>
    <message>
        <source>A impressora %1 está parada.</source>
        <translation>A impressora %1 está parada.</translation>
    </message>
    <message>
        <source>A impressora %1 está parada: %2</source>
        <translation>A impressora %1 está parada: %2</translation>
    </message>
</context>
<context>
    <name>TCommandLine</name>
    <message>
        <source>Qt&apos;s own option (see Qt&apos;s documentation).</source>
        <translation>Opção do próprio Qt (veja a documentação do Qt).</translation>
    </message>
    <message>
        <source>Prints the documents a GED service released to you, under their print rules.
Qt&apos;s standard options, such as -platform, are taken as well.</source>
        <translation>Imprime os documentos que um serviço de GED liberou para você, sob as regras de impressão deles.
As opções comuns do Qt, como -platform, também são aceitas.</translation>
    </message>
    <message>
        <source>Start in the desktop&apos;s tray, where it has one, instead of opening the sign-in; the tray icon shows the window.</source>
        <translation>Inicia na bandeja da área de trabalho, onde houver uma, em vez de abrir a entrada; o ícone da bandeja mostra a janela.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argumento inesperado &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for the options.</source>
        <translation>Veja as opções com &apos;%1 --help&apos;.</translation>
    </message>
</context>
<context>
    <name>TDesktopNotifier</name>
    <message>
        <source>Mostrar</source>
        <translation>Mostrar</translation>
    </message>
</context>
<context>
    <name>TDocumentosGrid</name>
    <message>
        <source>Documento pendentes para impressão</source>
        <translation>Documento pendentes para impressão</translation>
    </message>
    <message>
        <source>Filtro: %1 de %2 documentos</source>
        <translation>Filtro: %1 de %2 documentos</translation>
    </message>
    <message>
        <source>Documentos: %1</source>
        <translation>Documentos: %1</translation>
    </message>
</context>
<context>
    <name>TDocumentosModel</name>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Sub Categoria</source>
        <translation>Sub Categoria</translation>
    </message>
    <message>
        <source>Categoria</source>
        <translation>Categoria</translation>
    </message>
    <message>
        <source>Descrição do documento</source>
        <translation>Descrição do documento</translation>
    </message>
    <message>
        <source>Data documento</source>
        <translation>Data documento</translation>
    </message>
    <message>
        <source>Qtde acesso</source>
        <translation>Qtde acesso</translation>
    </message>
    <message>
        <source>Qtde Impressão</source>
        <translation>Qtde Impressão</translation>
    </message>
</context>
<context>
    <name>TFilterHeader</name>
    <message>
        <source>Click aqui para definir filtro</source>
        <translation>Click aqui para definir filtro</translation>
    </message>
    <message>
        <source>Filtro da coluna %1</source>
        <translation>Filtro da coluna %1</translation>
    </message>
</context>
<context>
    <name>TIndicadorEspera</name>
    <message>
        <source>Espera</source>
        <translation>Espera</translation>
    </message>
    <message>
        <source>Aguardando o serviço ... %1 s</source>
        <translation>Aguardando o serviço ... %1 s</translation>
    </message>
</context>
<context>
    <name>TJournalTexts</name>
    <message numerus="yes">
        <source>%n impressão aguardando registro no serviço</source>
        <translation>
            <numerusform>%n impressão aguardando registro no serviço</numerusform>
            <numerusform>%n impressões aguardando registro no serviço</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n impressão aguardando novo login para registro no serviço</source>
        <translation>
            <numerusform>%n impressão aguardando novo login para registro no serviço</numerusform>
            <numerusform>%n impressões aguardando novo login para registro no serviço</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n impressão recusada pelo serviço</source>
        <translation>
            <numerusform>%n impressão recusada pelo serviço</numerusform>
            <numerusform>%n impressões recusadas pelo serviço</numerusform>
        </translation>
    </message>
    <message>
        <source>O serviço se recusou a contar uma impressão do registro %1, feita em %2 (resposta %3). A folha já foi impressa e a impressão continua anotada nesta estação; avise o administrador do sistema.</source>
        <translation>O serviço se recusou a contar uma impressão do registro %1, feita em %2 (resposta %3). A folha já foi impressa e a impressão continua anotada nesta estação; avise o administrador do sistema.</translation>
    </message>
    <message>
        <source>formato desconhecido</source>
        <translation>formato desconhecido</translation>
    </message>
    <message>
        <source>O arquivo de impressões aguardando registro &quot;%1&quot; não pôde ser lido (%2) e foi guardado como &quot;%3&quot;. As impressões anotadas nele não foram enviadas ao serviço; entregue esse arquivo ao administrador.</source>
        <translation>O arquivo de impressões aguardando registro &quot;%1&quot; não pôde ser lido (%2) e foi guardado como &quot;%3&quot;. As impressões anotadas nele não foram enviadas ao serviço; entregue esse arquivo ao administrador.</translation>
    </message>
    <message>
        <source>O arquivo de impressões aguardando registro &quot;%1&quot; não pôde ser lido (%2) nem guardado com outro nome. Ele não será alterado; as impressões desta sessão que o serviço não confirmar não ficarão anotadas.</source>
        <translation>O arquivo de impressões aguardando registro &quot;%1&quot; não pôde ser lido (%2) nem guardado com outro nome. Ele não será alterado; as impressões desta sessão que o serviço não confirmar não ficarão anotadas.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo de impressões aguardando registro &quot;%1&quot;: %2. As impressões não confirmadas pelo serviço ficam anotadas só até o programa ser fechado.</source>
        <translation>Não foi possível gravar o arquivo de impressões aguardando registro &quot;%1&quot;: %2. As impressões não confirmadas pelo serviço ficam anotadas só até o programa ser fechado.</translation>
    </message>
</context>
<context>
    <name>TPrintHistory</name>
    <message>
        <source>The print history &quot;%1&quot; cannot be written: %2.</source>
        <translation>O histórico de impressões &quot;%1&quot; não pode ser gravado: %2.</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>sua pasta não pode ser criada</translation>
    </message>
</context>
<context>
    <name>TPrintRecords</name>
    <message>
        <source>não é um arquivo de impressões aguardando registro</source>
        <translation>não é um arquivo de impressões aguardando registro</translation>
    </message>
    <message>
        <source>versão desconhecida do arquivo</source>
        <translation>versão desconhecida do arquivo</translation>
    </message>
    <message>
        <source>entrada incompleta ou inválida</source>
        <translation>entrada incompleta ou inválida</translation>
    </message>
    <message>
        <source>linha danificada</source>
        <translation>linha danificada</translation>
    </message>
</context>
<context>
    <name>TPrintSession</name>
    <message>
        <source>The download could not start.</source>
        <translation>O download não pôde começar.</translation>
    </message>
    <message>
        <source>The print could not start.</source>
        <translation>A impressão não pôde começar.</translation>
    </message>
    <message>
        <source>The print could not be handed over.</source>
        <translation>A impressão não pôde ser entregue à impressora.</translation>
    </message>
</context>
<context>
    <name>TServiceCall</name>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>Ocorreu um erro inesperado.</translation>
    </message>
</context>
<context>
    <name>TSettingsTool</name>
    <message>
        <source>vexloged-settings: %1, linha %2: %3; ignorada</source>
        <translation>vexloged-settings: %1, linha %2: %3; ignorada</translation>
    </message>
    <message>
        <source>recusada pelo serviço</source>
        <translation>recusada pelo serviço</translation>
    </message>
    <message>
        <source>aguardando novo login</source>
        <translation>aguardando novo login</translation>
    </message>
    <message>
        <source>aguardando registro</source>
        <translation>aguardando registro</translation>
    </message>
    <message>
        <source>não chegou ao serviço</source>
        <translation>não chegou ao serviço</translation>
    </message>
    <message>
        <source>sem resposta</source>
        <translation>sem resposta</translation>
    </message>
    <message>
        <source>erro do serviço</source>
        <translation>erro do serviço</translation>
    </message>
    <message>
        <source>recusada</source>
        <translation>recusada</translation>
    </message>
    <message>
        <source>não é uma pasta</source>
        <translation>não é uma pasta</translation>
    </message>
    <message>
        <source>%1 precisa de um valor</source>
        <translation>%1 precisa de um valor</translation>
    </message>
    <message>
        <source>opção desconhecida &quot;%1&quot;</source>
        <translation>opção desconhecida &quot;%1&quot;</translation>
    </message>
    <message>
        <source>este comando não aceita %1</source>
        <translation>este comando não aceita %1</translation>
    </message>
    <message>
        <source>o arquivo &quot;%1&quot; não pôde ser lido: %2</source>
        <translation>o arquivo &quot;%1&quot; não pôde ser lido: %2</translation>
    </message>
    <message>
        <source>Nenhuma impressão aguardando registro em %1.</source>
        <translation>Nenhuma impressão aguardando registro em %1.</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Registro</source>
        <translation>Registro</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Feita em</source>
        <translation>Feita em</translation>
    </message>
    <message>
        <source>Tentativas</source>
        <translation>Tentativas</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>Situação</translation>
    </message>
    <message>
        <source>Última resposta</source>
        <translation>Última resposta</translation>
    </message>
    <message>
        <source>Impressão %1 do registro %2, feita em %3, recusada pelo serviço: %4</source>
        <translation>Impressão %1 do registro %2, feita em %3, recusada pelo serviço: %4</translation>
    </message>
    <message>
        <source>Remover do diário? O serviço não contará esta impressão. [s/N] </source>
        <translation>Remover do diário? O serviço não contará esta impressão. [s/N] </translation>
    </message>
    <message>
        <source>o diário tem entradas danificadas; nada foi removido</source>
        <translation>o diário tem entradas danificadas; nada foi removido</translation>
    </message>
    <message>
        <source>nenhuma impressão %1 no diário</source>
        <translation>nenhuma impressão %1 no diário</translation>
    </message>
    <message>
        <source>%1 impressões começam com %2; dê o id inteiro</source>
        <translation>%1 impressões começam com %2; dê o id inteiro</translation>
    </message>
    <message>
        <source>a impressão %1 aguarda registro no serviço e não foi recusada; ela não é removida</source>
        <translation>a impressão %1 aguarda registro no serviço e não foi recusada; ela não é removida</translation>
    </message>
    <message>
        <source>Nada foi removido.</source>
        <translation>Nada foi removido.</translation>
    </message>
    <message>
        <source>o diário não pôde ser gravado: %1</source>
        <translation>o diário não pôde ser gravado: %1</translation>
    </message>
    <message>
        <source>a impressão %1 mudou no diário enquanto isso; nada foi removido</source>
        <translation>a impressão %1 mudou no diário enquanto isso; nada foi removido</translation>
    </message>
    <message>
        <source>a impressão %1 foi removida do diário, mas o histórico não pôde ser gravado: %2</source>
        <translation>a impressão %1 foi removida do diário, mas o histórico não pôde ser gravado: %2</translation>
    </message>
    <message>
        <source>Impressão %1 removida do diário; o histórico registra a remoção.</source>
        <translation>Impressão %1 removida do diário; o histórico registra a remoção.</translation>
    </message>
    <message>
        <source>contada pelo serviço</source>
        <translation>contada pelo serviço</translation>
    </message>
    <message>
        <source>recusada pelo serviço (%1)</source>
        <translation>recusada pelo serviço (%1)</translation>
    </message>
    <message>
        <source>não contada: aguardando novo login</source>
        <translation>não contada: aguardando novo login</translation>
    </message>
    <message>
        <source>não contada: aguardando registro</source>
        <translation>não contada: aguardando registro</translation>
    </message>
    <message>
        <source>não contada: removida do diário por %1 em %2</source>
        <translation>não contada: removida do diário por %1 em %2</translation>
    </message>
    <message>
        <source>desconhecida: o diário não pôde ser lido</source>
        <translation>desconhecida: o diário não pôde ser lido</translation>
    </message>
    <message>
        <source>contada pelo serviço depois da impressão</source>
        <translation>contada pelo serviço depois da impressão</translation>
    </message>
    <message>
        <source>--id precisa do id da folha inteiro ou dos seus 8 primeiros caracteres</source>
        <translation>--id precisa do id da folha inteiro ou dos seus 8 primeiros caracteres</translation>
    </message>
    <message>
        <source>--record precisa do número de um registro</source>
        <translation>--record precisa do número de um registro</translation>
    </message>
    <message>
        <source>--since precisa de uma data AAAA-MM-DD</source>
        <translation>--since precisa de uma data AAAA-MM-DD</translation>
    </message>
    <message>
        <source>Impressa em</source>
        <translation>Impressa em</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>Usuário</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Documento (id)</source>
        <translation>Documento (id)</translation>
    </message>
    <message>
        <source>Impressora</source>
        <translation>Impressora</translation>
    </message>
    <message>
        <source>Cópias</source>
        <translation>Cópias</translation>
    </message>
    <message>
        <source>Páginas</source>
        <translation>Páginas</translation>
    </message>
    <message>
        <source>Carimbo</source>
        <translation>Carimbo</translation>
    </message>
    <message>
        <source>nenhuma impressão %1 no histórico</source>
        <translation>nenhuma impressão %1 no histórico</translation>
    </message>
    <message>
        <source>Nenhuma impressão no histórico.</source>
        <translation>Nenhuma impressão no histórico.</translation>
    </message>
    <message>
        <source>history não aceita &quot;%1&quot;</source>
        <translation>history não aceita &quot;%1&quot;</translation>
    </message>
    <message>
        <source>journal forget precisa de um id</source>
        <translation>journal forget precisa de um id</translation>
    </message>
    <message>
        <source>o id da impressão é o da folha, inteiro ou os seus 8 primeiros caracteres</source>
        <translation>o id da impressão é o da folha, inteiro ou os seus 8 primeiros caracteres</translation>
    </message>
    <message>
        <source>journal não conhece &quot;%1&quot;</source>
        <translation>journal não conhece &quot;%1&quot;</translation>
    </message>
    <message>
        <source>a pasta &quot;%1&quot; não pode ser usada: %2</source>
        <translation>a pasta &quot;%1&quot; não pode ser usada: %2</translation>
    </message>
    <message>
        <source>       vexloged-settings [--state DIR] journal [--json]
       vexloged-settings [--state DIR] journal forget ID [--yes]
       vexloged-settings [--state DIR] history [--id ID] [--record N] [--since AAAA-MM-DD]
                         [--nao-impressas] [--csv [--separator C]]

  journal           as impressões que o serviço ainda não contou: aguardando registro,
                    aguardando novo login ou recusadas pelo serviço (--json: em JSON)
  journal forget ID remove do diário uma impressão recusada, depois de acertada com o
                    serviço; pede confirmação (--yes não pede) e anota no histórico
  history           as impressões da conta e o desfecho de cada uma; --id com o id da
                    folha (inteiro ou os 8 primeiros caracteres), --record e --since
                    restringem, --nao-impressas só as contadas e não impressas
                    (abortadas ou canceladas), --csv para planilha (UTF-8 com BOM, o
                    separador do idioma ou o de --separator)
  --state DIR       a pasta de estado de outra conta (root); sem ela, a da própria conta
</source>
        <translation>       vexloged-settings [--state DIR] journal [--json]
       vexloged-settings [--state DIR] journal forget ID [--yes]
       vexloged-settings [--state DIR] history [--id ID] [--record N] [--since AAAA-MM-DD]
                         [--nao-impressas] [--csv [--separator C]]

  journal           as impressões que o serviço ainda não contou: aguardando registro,
                    aguardando novo login ou recusadas pelo serviço (--json: em JSON)
  journal forget ID remove do diário uma impressão recusada, depois de acertada com o
                    serviço; pede confirmação (--yes não pede) e anota no histórico
  history           as impressões da conta e o desfecho de cada uma; --id com o id da
                    folha (inteiro ou os 8 primeiros caracteres), --record e --since
                    restringem, --nao-impressas só as contadas e não impressas
                    (abortadas ou canceladas), --csv para planilha (UTF-8 com BOM, o
                    separador do idioma ou o de --separator)
  --state DIR       a pasta de estado de outra conta (root); sem ela, a da própria conta
</translation>
    </message>
    <message>
        <source>em aberto</source>
        <translation>em aberto</translation>
    </message>
    <message>
        <source>não acompanhado</source>
        <translation>não acompanhado</translation>
    </message>
    <message>
        <source>--separator é para --csv</source>
        <translation>--separator é para --csv</translation>
    </message>
    <message>
        <source>--separator precisa de um caractere (ou &quot;tab&quot;), que não seja aspas nem fim de linha</source>
        <translation>--separator precisa de um caractere (ou &quot;tab&quot;), que não seja aspas nem fim de linha</translation>
    </message>
    <message>
        <source>Desfecho</source>
        <translation>Desfecho</translation>
    </message>
    <message>
        <source>Motivo</source>
        <translation>Motivo</translation>
    </message>
    <message>
        <source>Desfecho em</source>
        <translation>Desfecho em</translation>
    </message>
    <message>
        <source>Nenhuma impressão contada e não impressa.</source>
        <translation>Nenhuma impressão contada e não impressa.</translation>
    </message>
    <message>
        <source>uso:   vexloged-settings [--dir DIR] show
       vexloged-settings [--dir DIR] set-printer NAME

  show              mostra o nome de usuário e a impressora padrão lembrados, e
                    se há uma senha guardada (a senha nunca é mostrada)
  set-printer NAME  fixa a impressora padrão da estação; o nome de usuário fica
                    como está (um NAME vazio desfaz a fixação)
  --dir DIR         a pasta do programa com o VexloGED.ini e o VexloGED.cfg
                    (padrão: a pasta desta ferramenta)
</source>
        <translation>uso:   vexloged-settings [--dir DIR] show
       vexloged-settings [--dir DIR] set-printer NAME

  show              mostra o nome de usuário e a impressora padrão lembrados, e
                    se há uma senha guardada (a senha nunca é mostrada)
  set-printer NAME  fixa a impressora padrão da estação; o nome de usuário fica
                    como está (um NAME vazio desfaz a fixação)
  --dir DIR         a pasta do programa com o VexloGED.ini e o VexloGED.cfg
                    (padrão: a pasta desta ferramenta)
</translation>
    </message>
    <message>
        <source>--dir precisa de uma pasta</source>
        <translation>--dir precisa de uma pasta</translation>
    </message>
    <message>
        <source>--state precisa de uma pasta</source>
        <translation>--state precisa de uma pasta</translation>
    </message>
    <message>
        <source>comando desconhecido &quot;%1&quot;</source>
        <translation>comando desconhecido &quot;%1&quot;</translation>
    </message>
    <message>
        <source>nenhum comando dado</source>
        <translation>nenhum comando dado</translation>
    </message>
    <message>
        <source>--state vale só para os comandos journal e history</source>
        <translation>--state vale só para os comandos journal e history</translation>
    </message>
    <message>
        <source>(nenhum)</source>
        <translation>(nenhum)</translation>
    </message>
    <message>
        <source>Arquivo de preferências: %1</source>
        <translation>Arquivo de preferências: %1</translation>
    </message>
    <message>
        <source>Arquivo de preferências: %1 (não existe: nada é lembrado)</source>
        <translation>Arquivo de preferências: %1 (não existe: nada é lembrado)</translation>
    </message>
    <message>
        <source>Nome do usuário: %1</source>
        <translation>Nome do usuário: %1</translation>
    </message>
    <message>
        <source>Senha: não guardada</source>
        <translation>Senha: não guardada</translation>
    </message>
    <message>
        <source>Senha: guardada</source>
        <translation>Senha: guardada</translation>
    </message>
    <message>
        <source>Impressora padrão: %1</source>
        <translation>Impressora padrão: %1</translation>
    </message>
    <message>
        <source>Impressora padrão de %1 desfeita.</source>
        <translation>Impressora padrão de %1 desfeita.</translation>
    </message>
    <message>
        <source>Impressora padrão de %1 definida como &quot;%2&quot;.</source>
        <translation>Impressora padrão de %1 definida como &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>show não aceita argumentos</source>
        <translation>show não aceita argumentos</translation>
    </message>
    <message>
        <source>set-printer aceita exatamente um nome de impressora</source>
        <translation>set-printer aceita exatamente um nome de impressora</translation>
    </message>
</context>
<context>
    <name>TTrayIcon</name>
    <message>
        <source>Mostrar</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>Atualizar</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>%1: ninguém conectado</source>
        <translation>%1: ninguém conectado</translation>
    </message>
    <message>
        <source>%1: %2, 1 documento pendente</source>
        <translation>%1: %2, 1 documento pendente</translation>
    </message>
    <message>
        <source>%1: %2, %3 documentos pendentes</source>
        <translation>%1: %2, %3 documentos pendentes</translation>
    </message>
</context>
<context>
    <name>TfrmGEDPrinterPrincipal</name>
    <message>
        <source>Aguarde, processando documentos pendentes...</source>
        <translation>Aguarde, processando documentos pendentes...</translation>
    </message>
    <message>
        <source>Aguarde, carregando documento para impressão ...</source>
        <translation>Aguarde, carregando documento para impressão ...</translation>
    </message>
    <message>
        <source>Aguarde, abrindo o documento ...</source>
        <translation>Aguarde, abrindo o documento ...</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Fechar</translation>
    </message>
    <message>
        <source>&amp;Login</source>
        <translation>&amp;Login</translation>
    </message>
    <message>
        <source>L&amp;ogOff</source>
        <translation>L&amp;ogOff</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>GED - Vexlo - impressão de documentos</source>
        <translation>GED - Vexlo - impressão de documentos</translation>
    </message>
    <message>
        <source>Documento pendentes para impressão</source>
        <translation>Documento pendentes para impressão</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Atualização cancelada; a lista mostrada é a anterior.</source>
        <translation>Atualização cancelada; a lista mostrada é a anterior.</translation>
    </message>
    <message>
        <source>Cancelando ...</source>
        <translation>Cancelando ...</translation>
    </message>
    <message>
        <source>O registro da impressão continua em segundo plano ...</source>
        <translation>O registro da impressão continua em segundo plano ...</translation>
    </message>
    <message>
        <source>Download cancelado; nada foi impresso nem contado.</source>
        <translation>Download cancelado; nada foi impresso nem contado.</translation>
    </message>
    <message>
        <source>Registrando a impressão no serviço ...</source>
        <translation>Registrando a impressão no serviço ...</translation>
    </message>
    <message>
        <source>A impressão %1 aguarda na impressora %2: %3.
Cancelar o trabalho? A impressão continua contada.</source>
        <translation>A impressão %1 aguarda na impressora %2: %3.
Cancelar o trabalho? A impressão continua contada.</translation>
    </message>
    <message>
        <source>Impressão cancelada; nada foi impresso nem contado.</source>
        <translation>Impressão cancelada; nada foi impresso nem contado.</translation>
    </message>
    <message>
        <source>Iniciar com
a sessão</source>
        <translation>Iniciar com
a sessão</translation>
    </message>
</context>
<context>
    <name>TfrmGED_Documento</name>
    <message>
        <source>Para iniciar impressão click no botão imprimir</source>
        <translation>Para iniciar impressão click no botão imprimir</translation>
    </message>
    <message>
        <source>Não foi possível baixar o documento. Feche esta janela e tente imprimir de novo; nada foi impresso nem contado.</source>
        <translation>Não foi possível baixar o documento. Feche esta janela e tente imprimir de novo; nada foi impresso nem contado.</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>&amp;Imprimir</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Favor selecionar a impressora %1</source>
        <translation>Favor selecionar a impressora %1</translation>
    </message>
    <message>
        <source>Preparando o carimbo ...</source>
        <translation>Preparando o carimbo ...</translation>
    </message>
    <message>
        <source>Enviando para a impressora ...</source>
        <translation>Enviando para a impressora ...</translation>
    </message>
    <message>
        <source>Impressão cancelada; nada foi impresso nem contado.</source>
        <translation>Impressão cancelada; nada foi impresso nem contado.</translation>
    </message>
    <message>
        <source>A impressão já foi anotada e está sendo entregue; a janela fecha quando terminar.</source>
        <translation>A impressão já foi anotada e está sendo entregue; a janela fecha quando terminar.</translation>
    </message>
    <message>
        <source>Impressões feitas nesta janela</source>
        <translation>Impressões feitas nesta janela</translation>
    </message>
    <message>
        <source>Nº</source>
        <translation>Nº</translation>
    </message>
    <message>
        <source>Anotada</source>
        <translation>Anotada</translation>
    </message>
    <message>
        <source>Cópias</source>
        <translation>Cópias</translation>
    </message>
    <message>
        <source>Impressora</source>
        <translation>Impressora</translation>
    </message>
    <message>
        <source>Trabalho</source>
        <translation>Trabalho</translation>
    </message>
    <message>
        <source>Saída</source>
        <translation>Saída</translation>
    </message>
    <message>
        <source>Serviço</source>
        <translation>Serviço</translation>
    </message>
    <message>
        <source>Documento: %1</source>
        <translation>Documento: %1</translation>
    </message>
    <message>
        <source>Páginas: %1</source>
        <translation>Páginas: %1</translation>
    </message>
    <message>
        <source>Páginas do documento: %1</source>
        <translation>Páginas do documento: %1</translation>
    </message>
    <message>
        <source>%1 de %2 impressões</source>
        <translation>%1 de %2 impressões</translation>
    </message>
    <message>
        <source>Impressões feitas e permitidas: %1 de %2</source>
        <translation>Impressões feitas e permitidas: %1 de %2</translation>
    </message>
    <message>
        <source>Impressões feitas: %1, sem limite</source>
        <translation>Impressões feitas: %1, sem limite</translation>
    </message>
    <message>
        <source>Impressões feitas: %1; sem limite de impressões</source>
        <translation>Impressões feitas: %1; sem limite de impressões</translation>
    </message>
    <message>
        <source>Impressora: nenhuma definida nesta estação</source>
        <translation>Impressora: nenhuma definida nesta estação</translation>
    </message>
    <message>
        <source>Impressora: nenhuma instalada</source>
        <translation>Impressora: nenhuma instalada</translation>
    </message>
    <message>
        <source>Impressora: %1</source>
        <translation>Impressora: %1</translation>
    </message>
    <message>
        <source>Impressora em que o documento será impresso: %1</source>
        <translation>Impressora em que o documento será impresso: %1</translation>
    </message>
    <message>
        <source>Fixada nesta estação</source>
        <translation>Fixada nesta estação</translation>
    </message>
    <message>
        <source>A impressora está fixada nesta estação de trabalho; o documento só sai nela.</source>
        <translation>A impressora está fixada nesta estação de trabalho; o documento só sai nela.</translation>
    </message>
    <message>
        <source>Escolhida ao imprimir</source>
        <translation>Escolhida ao imprimir</translation>
    </message>
    <message>
        <source>A impressora pode ser escolhida na janela de impressão.</source>
        <translation>A impressora pode ser escolhida na janela de impressão.</translation>
    </message>
    <message>
        <source>%1 (todas as páginas)</source>
        <translation>%1 (todas as páginas)</translation>
    </message>
    <message>
        <source>%1 (páginas %2)</source>
        <translation>%1 (páginas %2)</translation>
    </message>
    <message>
        <source>não entregue</source>
        <translation>não entregue</translation>
    </message>
    <message>
        <source>nº %1</source>
        <translation>nº %1</translation>
    </message>
    <message>
        <source>entregue</source>
        <translation>entregue</translation>
    </message>
    <message>
        <source>impressa</source>
        <translation>impressa</translation>
    </message>
    <message>
        <source>entregue à impressora</source>
        <translation>entregue à impressora</translation>
    </message>
    <message>
        <source>não saiu: interrompida</source>
        <translation>não saiu: interrompida</translation>
    </message>
    <message>
        <source>não saiu: cancelada</source>
        <translation>não saiu: cancelada</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>não saiu: %1</source>
        <translation>não saiu: %1</translation>
    </message>
    <message>
        <source>contada pelo serviço</source>
        <translation>contada pelo serviço</translation>
    </message>
    <message>
        <source>aguardando no diário</source>
        <translation>aguardando no diário</translation>
    </message>
    <message>
        <source>registrando ...</source>
        <translation>registrando ...</translation>
    </message>
    <message>
        <source>Impressão nº %1, anotada às %2; cópias: %3; impressora %4; trabalho: %5; saída: %6; serviço: %7</source>
        <translation>Impressão nº %1, anotada às %2; cópias: %3; impressora %4; trabalho: %5; saída: %6; serviço: %7</translation>
    </message>
    <message>
        <source>sem notícia</source>
        <translation>sem notícia</translation>
    </message>
    <message>
        <source>enviando ...</source>
        <translation>enviando ...</translation>
    </message>
    <message>
        <source>na impressora ...</source>
        <translation>na impressora ...</translation>
    </message>
</context>
<context>
    <name>TfrmLogin</name>
    <message>
        <source>Acesso </source>
        <translation>Acesso </translation>
    </message>
    <message>
        <source>Usuario</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Senha</source>
        <translation>Senha</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancela</translation>
    </message>
    <message>
        <source>Usuario ou senha incorreta ...</source>
        <translation>Usuario ou senha incorreta ...</translation>
    </message>
    <message>
        <source>A resposta do serviço ao login não pôde ser lida: tem mais de %1 níveis aninhados.</source>
        <translation>A resposta do serviço ao login não pôde ser lida: tem mais de %1 níveis aninhados.</translation>
    </message>
    <message>
        <source>O endereço do serviço respondeu com algo que não é um login (uma página de acesso à rede ou um proxy). Ninguém entrou.</source>
        <translation>O endereço do serviço respondeu com algo que não é um login (uma página de acesso à rede ou um proxy). Ninguém entrou.</translation>
    </message>
</context>
</TS>
